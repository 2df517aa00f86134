// The program with a test scene in place of the demonstrations:
//   kavron-test-scenes SCENE [--frames DIR] [kavron-demo options]
// SCENE "show" runs the demonstrations themselves (--demo chooses). With --frames, every
// changed picture the terminal front end is given is sent to DIR/frames ("F" and its 4000
// bytes), and every wait for a key ("W"), each time waiting for a byte on DIR/ack: a test
// then compares the terminal with each frame, and types at each wait.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/native/native_host.hpp"
#include "pc/frontend.hpp"
#include "tests/support/scenes.hpp"

namespace {

using namespace kavron;

class SteppedFrontEnd : public FrontEnd {
public:
    SteppedFrontEnd(std::unique_ptr<FrontEnd> inner, const std::string& dir) : inner_(std::move(inner)) {
        frames_ = open((dir + "/frames").c_str(), O_WRONLY | O_CLOEXEC);
        ack_ = open((dir + "/ack").c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~SteppedFrontEnd() override {
        if (frames_ >= 0) close(frames_);
        if (ack_ >= 0) close(ack_);
    }

    void present(const Display& display) override {
        inner_->present(display);
        const TextMemory& memory = display.visible();
        if (sent_ && std::equal(memory.begin(), memory.begin() + screen_bytes, last_.begin())) return;
        std::copy(memory.begin(), memory.end(), last_.begin());
        sent_ = true;
        std::string message = "F";
        message.append(memory.begin(), memory.begin() + screen_bytes);
        step(message);
    }
    void collect(Keyboard& keyboard) override { inner_->collect(keyboard); }
    void on_empty(Keyboard& keyboard) override { inner_->on_empty(keyboard); }
    void on_show_started(std::int16_t selector) override { inner_->on_show_started(selector); }
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        if (!until_us) step("W");
        inner_->idle(keyboard, until_us);
    }
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        inner_->idle_for_sound(keyboard, until_us);
    }
    void finish() override { inner_->finish(); }

private:
    // Sends a message and waits for the test's answer; without a test, goes on.
    void step(const std::string& message) {
        if (frames_ < 0 || ack_ < 0) return;
        if (write(frames_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) return;
        char answer = 0;
        if (read(ack_, &answer, 1) != 1) {
            close(ack_);
            ack_ = -1;
        }
    }

    std::unique_ptr<FrontEnd> inner_;
    int frames_ = -1;
    int ack_ = -1;
    TextMemory last_{};
    bool sent_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string name = argc >= 2 ? argv[1] : "";
    kavron::ProgramRun scene = kavron::testing::scene_named(name);
    if (scene == nullptr && name != "show") {
        std::cerr << "usage: kavron-test-scenes picture|keys|break|tone|show [--frames DIR] [options]\n";
        return 2;
    }
    std::vector<const char*> arguments = {argv[0]};
    std::string frames_dir;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames_dir = argv[++i];
            continue;
        }
        arguments.push_back(argv[i]);
    }
    kavron::LiveHost host = kavron::native_host();
    if (!frames_dir.empty()) {
        host.open_screen = [open = host.open_screen, frames_dir](
                               const kavron::Options& options, const kavron::RealClock& clock,
                               const kavron::SignalWatch& signals, const kavron::WakePipe& wake) {
            kavron::LiveScreen screen = open(options, clock, signals, wake);
            screen.front_end = std::make_unique<SteppedFrontEnd>(std::move(screen.front_end), frames_dir);
            return screen;
        };
    }
    return kavron::program_main(static_cast<int>(arguments.size()), arguments.data(), host, scene);
}
