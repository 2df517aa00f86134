#pragma once
// The transcript: for people who listen to the screen or read it in braille, the run as
// plain text (--transcript on standard output, and the page's live region). At each key wait
// it reads what changed, in the blocks and order of console/reading.hpp: a new screen whole;
// the same screen again only with the runs of text the last reading did not have; and the
// line the wait has picked (the menu's show, KeyWant::picked) when it is new. An animation is
// named in one line before the screen it leads to, not drawn. The read-again key (F2) reads
// the whole screen again at any time; it never reaches the show, so no wait takes it for a
// key. It stands in front of the run's front end, to which it passes every call; the keys
// and the menu work as usual. Script thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/show_table.hpp"
#include "host/system/line_file.hpp"
#include "pc/forwarding_frontend.hpp"

namespace kavron {

struct TextBlock;

// The key that reads the whole screen again: F2, which no show and no menu reads for itself.
Key read_again_key();

// Where the readings go: one call a reading, its lines each ended by a line feed. It may end
// the run (ProgramEnd) when a reading cannot go out.
using ReadingOut = std::function<void(std::string_view reading)>;

class TranscriptWriter final : public ForwardingFrontEnd {
public:
    // inner outlives the writer.
    TranscriptWriter(FrontEnd& inner, ReadingOut out);

    void present(const Display& display) override {
        shown_ = &display;
        inner().present(display);
    }
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard& keyboard) override;
    void on_key_wait(const Display& display, const KeyWant& want) override;
    void on_show_started(std::int16_t selector) override;
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void watch(Keyboard& keyboard, std::int64_t until_us) override;
    void idle_for_key(Keyboard& keyboard, std::int64_t until_us) override;

private:
    // One wait of the show: its animation line, if it has one, then what changed.
    void read_wait(const Display& display);
    // The screen: whole, or only what the last reading did not have; "" for nothing new.
    std::string reading(const Display& display, bool whole);
    // A pause or a sound wait: the key wait is over.
    void end_key_wait();
    // Takes the read-again key out of the keyboard; reads the screen whole when it was there.
    void take_read_again(Keyboard& keyboard);

    ReadingOut out_;
    std::span<const ViewerPress> waits_;  // the show's waits, with their animations
    std::size_t next_wait_ = 0;
    bool in_key_wait_ = false;  // since on_key_wait, until a pause or a sound wait
    const Display* shown_ = nullptr;
    std::map<std::string, int> last_runs_;  // the runs of the screen last read, and how often
    std::string picked_;                    // what the wait then read had picked
    std::string last_picked_;               // the picked line last read
};

// Readings written to standard output (or another descriptor that is open), a blank line
// between them, each whole at once (a write cut short is taken back to its last whole line
// where the output is a file).
class TranscriptFile {
public:
    explicit TranscriptFile(int fd);

    // Writes a reading. A closed pipe ends the run as SIGPIPE would (status 128 + 13); any
    // other failure ends it (EndReason::write_error), and failure() says why.
    void write(std::string_view reading);
    // Why the transcript could not be written, as one message; "" while it could.
    const std::string& failure() const { return failure_; }

private:
    LineFile file_;
    bool written_ = false;
    std::string failure_;
};

}  // namespace kavron
