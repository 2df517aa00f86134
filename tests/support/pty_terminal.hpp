#pragma once
// A program on a pseudo-terminal whose output goes into libvterm, so that a test checks
// what a real terminal would show. Every read has a timeout; the program is killed when
// the test is done with it.

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kavron::testing {

// One emulated cell.
struct EmulatedCell {
    char32_t glyph = 0;   // 0 for a cell never written
    int foreground = -1;  // palette index, -1 for the terminal's default
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};

// Terminal properties the program set.
struct TerminalProps {
    bool cursor_visible = true;
    bool alternate_screen = false;
};

class PtyTerminal {
public:
    PtyTerminal(int rows, int columns);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Shows text as if a shell had printed it before the program started.
    void preload(std::string_view text);
    // Starts a program with the pty as its controlling terminal and standard streams
    // (standard input and output another descriptor where one is given, e.g. a pipe).
    // environment entries NAME=VALUE replace the inherited ones; TERM, LANG and the locale
    // variables, LINES, COLUMNS and NO_COLOR are not inherited; NAME alone unsets it.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               int input_fd = -1, int output_fd = -1);

    // Reads output until the condition holds or timeout_ms passes; returns the condition.
    bool wait_for(const std::function<bool()>& condition, int timeout_ms = 10'000);
    // Reads output until the screen shows text somewhere.
    bool wait_for_text(std::string_view text, int timeout_ms = 10'000);
    // Reads output for a while.
    void pump(int ms);
    // Reads output until another descriptor is readable (true) or timeout_ms passes.
    bool read_until_readable(int fd, int timeout_ms);
    // Types bytes.
    void send(std::string_view bytes);
    // Changes the terminal's size (the program gets SIGWINCH).
    void resize(int rows, int columns);
    // What the terminal does with the program's window-size requests (CSI 8 ; rows ; columns
    // t): ignores them, as libvterm does, or grows (or shrinks) as asked, as an xterm that
    // allows window operations does.
    void honour_size_requests(bool honour) { honour_size_requests_ = honour; }
    // The window-size requests the program sent, rows and columns each.
    const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }
    // What the terminal does with its palette's colours (OSC 4): ignores them, as libvterm
    // does; or, as xterm does, answers the queries with them (after delay_ms) and takes
    // new ones, OSC 104 setting them back to its own.
    void answer_palette(bool answers, int delay_ms = 0) {
        answers_palette_ = answers;
        palette_delay_ms_ = delay_ms;
    }
    // Answers nothing at all, not even libvterm's answers to the attributes or the cursor:
    // a terminal that stays silent.
    void stay_silent(bool silent) { silent_ = silent; }
    // The terminal's own colours (what it starts with).
    static std::array<std::string, 16> own_palette();
    // Its colours now, by index, as last named.
    const std::array<std::string, 16>& palette() const { return palette_; }
    // Its colours after each OSC 4 or 104 that changed them, in order.
    const std::vector<std::array<std::string, 16>>& palette_changes() const { return palette_changes_; }
    // Sends a signal to the program.
    void signal(int number);
    // Waits for the program to end, reading its output: its exit status, or 128 + signal;
    // -1 when it had to be killed after timeout_ms.
    int wait_exit(int timeout_ms = 10'000);

    // The cell at a 0-based row and column.
    EmulatedCell cell(int row, int column) const;
    // A row as UTF-8 text, trailing blanks removed.
    std::string row_text(int row) const;
    // True when some row contains text.
    bool shows(std::string_view text) const;
    // The terminal's current modes (the pty's line discipline), and setting them as a
    // shell would.
    termios modes() const;
    void set_modes(const termios& modes);
    bool cursor_visible() const { return props_.cursor_visible; }
    bool alternate_screen() const { return props_.alternate_screen; }
    // The emulator's current pen: attributes that text printed now would get.
    bool pen_is_plain() const;
    pid_t pid() const { return pid_; }
    // All bytes the program wrote.
    const std::string& output() const { return output_; }

    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    // Reads what is available within timeout_ms into the emulator; false on timeout.
    bool read_some(int timeout_ms);
    // Sends the answers held back whose time has come.
    void send_due_answers();

    int rows_, columns_;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    int exit_status_ = -1;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    TerminalProps props_;
    std::string output_;
    std::string unfinished_;  // the start of a UTF-8 character whose end has not come yet
    bool honour_size_requests_ = false;
    std::vector<std::pair<int, int>> size_requests_;
    std::optional<std::pair<int, int>> asked_size_;  // honoured once libvterm has read the bytes
    bool answers_palette_ = false;
    int palette_delay_ms_ = 0;
    bool silent_ = false;
    std::array<std::string, 16> palette_ = own_palette();
    std::vector<std::array<std::string, 16>> palette_changes_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> held_answers_;

    friend int size_request(const char*, const long[], int, const char*, char, void*);
    friend int palette_request(const char*, size_t, void*);
    friend void answer(const char*, size_t, void*);
};

// The cell at row, column (from 0) of a libvterm screen.
EmulatedCell emulated_cell(VTermScreen* screen, int row, int column);
// True when a libvterm terminal's pen has no attribute and the default colours.
bool emulated_pen_is_plain(VTerm* vterm);

// CPU time (user and system) of a process so far, in ms; -1 when it cannot be read.
long process_cpu_ms(pid_t pid);
// The time its threads have run so far, in ns, from the scheduler's own count
// (/proc/PID/task/*/schedstat, not clock ticks); -1 when it cannot be read. Threads that
// have ended are not counted.
long long process_cpu_ns(pid_t pid);
// True when a process has a file whose name contains `name` mapped (a shared library).
bool process_maps(pid_t pid, std::string_view name);
// The read calls a process has made so far (read, readv, pread and the like); -1 when that
// cannot be read.
long process_read_calls(pid_t pid);

}  // namespace kavron::testing
