#include "app/transcript.hpp"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "console/reading.hpp"
#include "pc/program_end.hpp"

namespace kavron {

Key read_again_key() { return key_scan(scan::f2); }

TranscriptWriter::TranscriptWriter(FrontEnd& inner, ReadingOut out) : ForwardingFrontEnd(inner), out_(std::move(out)) {}

std::string TranscriptWriter::reading(const Display& display, bool whole) {
    std::vector<TextBlock> blocks = screen_blocks(display);
    // A run that is the start of one the last screen had has only lost its end (a prompt
    // taken away): nothing in it is new.
    auto cut_short = [this](const std::string& run) {
        auto it = last_runs_.upper_bound(run);  // the runs that go on from it sort right after it
        return it != last_runs_.end() && it->first.starts_with(run);
    };
    std::map<std::string, int> runs;
    bool shared = false;  // something of the last reading is still there: the same screen
    for (const TextBlock& block : blocks) {
        for (const auto& line : block.runs) {
            for (const std::string& run : line) {
                ++runs[run];
                shared = shared || last_runs_.contains(run) || cut_short(run);
            }
        }
    }
    whole = whole || !shared;
    if (!whole) {
        // Only the runs the last screen did not have, each as often as it is new; a line
        // of them where they share a row.
        std::map<std::string, int> seen = last_runs_;
        std::vector<TextBlock> changed;
        for (const TextBlock& block : blocks) {
            TextBlock news{block.top, block.bottom, block.left, block.right, {}, {}};
            for (const auto& line : block.runs) {
                std::vector<std::string> fresh;
                for (const std::string& run : line) {
                    if (auto it = seen.find(run); it != seen.end() && it->second > 0)
                        --it->second;
                    else if (!cut_short(run))
                        fresh.push_back(run);
                }
                if (fresh.empty()) continue;
                news.lines.push_back(joined_runs(fresh));
                news.runs.push_back(std::move(fresh));
            }
            if (!news.lines.empty()) changed.push_back(std::move(news));
        }
        blocks = std::move(changed);
    }
    last_runs_ = std::move(runs);
    std::string out = blocks_text(blocks);
    if (!picked_.empty() && (whole || picked_ != last_picked_)) out += (out.empty() ? "" : "\n") + picked_ + "\n";
    last_picked_ = picked_;
    return out;
}

void TranscriptWriter::read_wait(const Display& display) {
    std::string out;
    if (next_wait_ < waits_.size() && !waits_[next_wait_].animation.empty())
        out = std::string(waits_[next_wait_].animation) + "\n";
    ++next_wait_;
    const std::string screen = reading(display, false);
    if (!out.empty() && !screen.empty()) out += '\n';
    out += screen;
    if (!out.empty()) out_(out);
}

void TranscriptWriter::take_read_again(Keyboard& keyboard) {
    const Key again = read_again_key();
    const auto& waiting = keyboard.waiting();
    if (std::find(waiting.begin(), waiting.end(), again) == waiting.end()) return;
    // The other keys stay, in their order; the latch is not touched.
    std::vector<Key> kept;
    while (!keyboard.empty()) {
        Key key = keyboard.take();
        if (key != again) kept.push_back(std::move(key));
    }
    for (const Key& key : kept) keyboard.press(key);
    if (shown_ == nullptr) return;
    if (std::string out = reading(*shown_, true); !out.empty()) out_(out);
}

void TranscriptWriter::end_key_wait() {
    in_key_wait_ = false;
    picked_.clear();  // the pick was the wait's
}

void TranscriptWriter::on_show_started(std::int16_t selector) {
    waits_ = viewer_presses(selector);
    next_wait_ = 0;
    end_key_wait();
    inner().on_show_started(selector);
}

void TranscriptWriter::on_key_wait(const Display& display, const KeyWant& want) {
    shown_ = &display;
    in_key_wait_ = true;
    picked_ = want.picked;
    read_wait(display);
    inner().on_key_wait(display, want);
}

void TranscriptWriter::collect(Keyboard& keyboard) {
    inner().collect(keyboard);
    take_read_again(keyboard);
}

void TranscriptWriter::on_empty(Keyboard& keyboard) {
    // A look at the keyboard outside a key wait: an animation that runs until a key (the
    // Install's). Its screen is read once, when the table says the show has come there.
    if (!in_key_wait_ && shown_ != nullptr && next_wait_ < waits_.size() && !waits_[next_wait_].animation.empty()) {
        in_key_wait_ = true;  // read once; the animation's further looks are not
        picked_.clear();
        read_wait(*shown_);
    }
    inner().on_empty(keyboard);
    take_read_again(keyboard);
}

void TranscriptWriter::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    if (until_us) end_key_wait();
    inner().idle(keyboard, until_us);
    take_read_again(keyboard);
}

void TranscriptWriter::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    end_key_wait();
    inner().idle_for_sound(keyboard, until_us);
    take_read_again(keyboard);
}

void TranscriptWriter::watch(Keyboard& keyboard, std::int64_t until_us) {
    inner().watch(keyboard, until_us);
    take_read_again(keyboard);
}

void TranscriptWriter::idle_for_key(Keyboard& keyboard, std::int64_t until_us) {
    inner().idle_for_key(keyboard, until_us);
    take_read_again(keyboard);
}

// Room for a whole screen's reading, so that one goes out in one write.
constexpr std::size_t reading_bytes = 16 * 1024;

TranscriptFile::TranscriptFile(int fd) : file_(fd, reading_bytes) {}

void TranscriptFile::write(std::string_view reading) {
    if (written_) file_.write_line("");
    written_ = true;
    while (!reading.empty()) {
        const std::size_t end = reading.find('\n');
        file_.write_line(reading.substr(0, end));
        reading.remove_prefix(end == std::string_view::npos ? reading.size() : end + 1);
    }
    file_.flush();
    const int error = file_.error();
    if (error == 0) return;
    if (error == EPIPE) throw ProgramEnd{EndReason::signal, SIGPIPE};  // nobody reads on
    if (failure_.empty()) failure_ = std::string("cannot write the transcript: ") + std::strerror(error);
    throw ProgramEnd{EndReason::write_error};
}

}  // namespace kavron
