#include "host/terminal/session.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "host/terminal/palette.hpp"
#include "pc/display.hpp"

namespace kavron {

namespace {

// State the signal handlers reach; written while opening, before the handlers are armed.
// The signals whose default action dumps core: sent from outside (SIGQUIT) or a crash.
constexpr int crash_signals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};
constexpr std::size_t crash_count = sizeof crash_signals / sizeof crash_signals[0];

struct SavedTerminal {
    int input_fd = 0;  // standard input, or the controlling terminal opened for the keys
    termios input{};
    termios output{};
    bool has_output = false;  // output is a different terminal from input
    char reset[512] = {};     // attributes off, cursor normal, keypad off, main screen
    std::size_t reset_length = 0;
    char palette[1024] = {};  // the terminal's own colours back, while the PC's are set
    volatile sig_atomic_t palette_length = 0;
    struct sigaction old_crash[crash_count] = {};
    struct sigaction old_winch = {};
    struct sigaction old_stop = {};      // SIGTSTP
    struct sigaction old_continue = {};  // SIGCONT
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t stop_asked = 0;
    volatile sig_atomic_t continued = 0;
    int winch_pipe[2] = {-1, -1};  // also wakes for job control
};
SavedTerminal g_saved;

// Writes all of a buffer to a descriptor; only async-signal-safe calls.
void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

// The modes and the screen as they were; only async-signal-safe calls.
void restore_saved_terminal() {
    tcsetattr(g_saved.input_fd, TCSADRAIN, &g_saved.input);
    if (g_saved.has_output) tcsetattr(1, TCSADRAIN, &g_saved.output);
    write_all(1, g_saved.reset, g_saved.reset_length);
    write_all(1, g_saved.palette, static_cast<std::size_t>(g_saved.palette_length));
}

extern "C" void on_crash(int number) {
    int saved_errno = errno;
    if (g_saved.armed) {
        g_saved.armed = 0;
        restore_saved_terminal();
    }
    for (std::size_t i = 0; i < crash_count; ++i)
        if (crash_signals[i] == number) sigaction(number, &g_saved.old_crash[i], nullptr);
    errno = saved_errno;
    raise(number);  // delivered to the old handler once this one returns
}

// Notes a terminal event and wakes the script thread's poll().
extern "C" void on_terminal_event(int number) {
    int saved_errno = errno;
    if (number == SIGWINCH) g_saved.resized = 1;
    if (number == SIGTSTP) g_saved.stop_asked = 1;
    if (number == SIGCONT) g_saved.continued = 1;
    if (g_saved.winch_pipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto n = write(g_saved.winch_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

// Precomputes what the crash handler writes: attributes off, cursor normal, keypad
// transmit off, alternate screen left (nothing for a session that took the input only).
void prepare_reset_strings(const Terminfo& terminfo, bool full_screen) {
    std::string reset = full_screen ? terminfo.string("sgr0") + terminfo.string("cnorm") + terminfo.string("rmkx") +
                                          terminfo.string("rmcup")
                                    : std::string();
    std::size_t length = std::min(reset.size(), sizeof g_saved.reset);
    std::memcpy(g_saved.reset, reset.data(), length);
    g_saved.reset_length = length;
}

// Installs the crash handlers; they act once armed. A signal ignored from the start (SIGQUIT
// for a background job) stays ignored.
void install_crash_handlers() {
    struct sigaction action {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (std::size_t i = 0; i < crash_count; ++i) {
        sigaction(crash_signals[i], &action, &g_saved.old_crash[i]);
        const struct sigaction& old = g_saved.old_crash[i];
        if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) sigaction(crash_signals[i], &old, nullptr);
    }
}

void remove_crash_handlers() {
    for (std::size_t i = 0; i < crash_count; ++i) sigaction(crash_signals[i], &g_saved.old_crash[i], nullptr);
}

// SIGWINCH, SIGTSTP and SIGCONT through a pipe, so a blocked poll() wakes up.
void install_resize_watch() {
    g_saved.resized = 0;
    g_saved.stop_asked = 0;
    g_saved.continued = 0;
    if (pipe(g_saved.winch_pipe) == 0) {
        for (int fd : g_saved.winch_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action {};
    action.sa_handler = on_terminal_event;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGWINCH, &action, &g_saved.old_winch);
    sigaction(SIGTSTP, &action, &g_saved.old_stop);
    sigaction(SIGCONT, &action, &g_saved.old_continue);
}

void remove_resize_watch() {
    sigaction(SIGWINCH, &g_saved.old_winch, nullptr);
    sigaction(SIGTSTP, &g_saved.old_stop, nullptr);
    sigaction(SIGCONT, &g_saved.old_continue, nullptr);
    for (int& fd : g_saved.winch_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// Rows and columns the terminal reports; 0, 0 when it does not say.
std::pair<int, int> reported_size(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {0, 0};
    return {size.ws_row, size.ws_col};
}

// Refuses to run without a terminal, saying why; the descriptor the keys come from. A
// terminal too small is taken all the same: the notice stands in for the picture until it
// is large enough, as after a resize (a window opened small and made full screen a moment
// later). Taking the keys only, any output will do, and the keys come from the controlling
// terminal when standard input is not one (a program whose input is a pipe or a file).
int check_terminal(bool full_screen, int& opened) {
    if (full_screen) {
        if (!isatty(0)) throw TerminalUnavailable("standard input is not a terminal (--headless runs without one)");
        if (!isatty(1)) throw TerminalUnavailable("standard output is not a terminal (--headless runs without one)");
        return 0;
    }
    if (isatty(0)) return 0;
    opened = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (opened >= 0 && isatty(opened)) return opened;
    throw TerminalUnavailable("no terminal to read the keys from (--headless reads a key script)");
}

// Types whose window takes the request (or ignores it unseen), by the start of TERM.
constexpr std::string_view size_request_types[] = {"xterm", "rxvt", "mlterm", "vte", "gnome", "konsole", "putty"};
// Types among those known to ignore it: asking would only delay the notice.
constexpr std::string_view size_request_ignored[] = {"xterm-kitty"};

bool same_terminal(int a, int b) {
    const char* name_a = ttyname(a);
    if (name_a == nullptr) return false;
    std::string copy = name_a;
    const char* name_b = ttyname(b);
    return name_b != nullptr && copy == name_b;
}

}  // namespace

bool takes_size_request(std::string_view term, bool inside_multiplexer) {
    if (inside_multiplexer) return false;
    auto starts = [term](std::string_view type) { return term.starts_with(type); };
    return std::any_of(std::begin(size_request_types), std::end(size_request_types), starts) &&
           std::none_of(std::begin(size_request_ignored), std::end(size_request_ignored), starts);
}

TerminalSession::TerminalSession(bool want_colour, bool full_screen, bool pc_palette) : full_screen_(full_screen) {
    try {
        input_fd_ = check_terminal(full_screen_, opened_fd_);
        // The keys alone need no cursor, nor any known terminal type: without a description
        // the key decoder's own table of sequences serves.
        terminfo_ = std::make_unique<Terminfo>(full_screen_ ? 1 : input_fd_);
        if (full_screen_ && !terminfo_->problem().empty()) throw TerminalUnavailable(terminfo_->problem());
    } catch (...) {
        close_opened();
        throw;
    }
    capabilities_ = terminfo_->capabilities();
    // A multiplexer told it is another terminal: tmux repeats only a one-byte character,
    // screen none.
    if (std::getenv("TMUX") != nullptr) capabilities_.rep_ascii_only = true;
    if (std::getenv("STY") != nullptr) capabilities_.rep.clear();
    g_saved.input_fd = input_fd_;
    tcgetattr(input_fd_, &g_saved.input);
    g_saved.has_output = full_screen_ && !same_terminal(0, 1);
    if (g_saved.has_output) tcgetattr(1, &g_saved.output);
    choose_locale();
    install_resize_watch();
    install_crash_handlers();
    active_ = true;
    try {
        prepare_reset_strings(*terminfo_, full_screen_);
        g_saved.armed = 1;
        set_raw_modes();
        int colours = terminfo_->number("colors");
        if (want_colour && colours >= 8 && !capabilities_.setaf.empty() && !capabilities_.setab.empty())
            colours_ = colours;
        if (!unicode_) line_drawing_ = terminfo_->string("acsc");
        read_size();
        if (full_screen_ && pc_palette && colours_ >= 16) ask_palette();
        write(start_strings());
    } catch (...) {
        end();
        throw;
    }
}

TerminalSession::~TerminalSession() { end(); }

void TerminalSession::end() {
    if (!active_) return;
    active_ = false;
    hand_back();
    g_saved.palette_length = 0;
    remove_crash_handlers();
    remove_resize_watch();
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
    terminfo_.reset();
    close_opened();
}

void TerminalSession::close_opened() {
    if (opened_fd_ >= 0) ::close(opened_fd_);
    opened_fd_ = -1;
}

void TerminalSession::choose_locale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    saved_locale_ = current ? current : "C";
    auto utf8_now = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
    std::setlocale(LC_CTYPE, "");
    unicode_ = utf8_now();
    if (!unicode_ && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) unicode_ = utf8_now();
}

void TerminalSession::set_raw_modes() {
    termios modes{};
    if (tcgetattr(input_fd_, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    if (full_screen_) modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // a line feed only moves down
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(input_fd_, TCSADRAIN, &modes);
    if (full_screen_ && g_saved.has_output && tcgetattr(1, &modes) == 0) {
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(1, TCSADRAIN, &modes);
    }
}

void TerminalSession::read_size() {
    auto [rows, columns] = reported_size(full_screen_ ? 1 : input_fd_);
    if (rows <= 0 || columns <= 0) {
        rows = terminfo_->number("lines");
        columns = terminfo_->number("cols");
    }
    rows_ = rows > 0 ? rows : screen_rows;
    columns_ = columns > 0 ? columns : screen_columns;
}

void TerminalSession::write(std::string_view bytes) const {
    while (!bytes.empty()) {
        ssize_t n = ::write(1, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{1, POLLOUT, 0};  // output left non-blocking by someone else: wait for room
            poll(&output, 1, -1);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // the terminal has gone: the next read says so
        }
    }
}

void TerminalSession::ask_palette() {
    using std::chrono::steady_clock;
    write(palette_query());
    PaletteAnswers answers;
    std::string unfinished;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(palette_wait_ms);
    while (answers.answered < 16 && !answers.attributes) {
        const auto left_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
        if (left_ms <= 0) break;
        pollfd input{input_fd_, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(left_ms) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (input.revents & POLLIN) == 0) break;  // no answer, or the terminal has gone
        char bytes[1024];
        const ssize_t n = read(input_fd_, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        unfinished.append(bytes, static_cast<std::size_t>(n));
        unfinished.erase(0, take_palette_answers(unfinished, answers));
    }
    early_input_ = answers.other + unfinished;  // a late answer's start: the decoder drops it
    if (answers.answered < 16) return;
    const std::string restore = palette_restore(answers.colours);
    if (restore.size() > sizeof g_saved.palette) return;
    // Written before its length, which the crash handler reads.
    std::memcpy(g_saved.palette, restore.data(), restore.size());
    g_saved.palette_length = static_cast<sig_atomic_t>(restore.size());
    pc_palette_ = true;
}

bool TerminalSession::ask_for_size(int rows, int columns) const {
    if (!active_ || !full_screen_ || rows <= 0 || columns <= 0) return false;
    const char* term = std::getenv("TERM");
    const bool inside_multiplexer = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr;
    if (!takes_size_request(term != nullptr ? term : "", inside_multiplexer)) return false;
    write("\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t");
    return true;
}

int TerminalSession::resize_fd() const { return g_saved.winch_pipe[0]; }

std::string TerminalSession::start_strings() const {
    if (!full_screen_) return {};
    std::string start = terminfo_->string("smcup") + terminfo_->string("civis");
    if (!line_drawing_.empty()) start += terminfo_->string("enacs");
    if (pc_palette_) start += pc_palette_strings();
    return start;
}

bool TerminalSession::take_stop() {
    if (!g_saved.stop_asked || !active_) return false;
    g_saved.stop_asked = 0;
    return true;
}

bool TerminalSession::take_continued() {
    if (!g_saved.continued || !active_) return false;
    g_saved.continued = 0;
    return true;
}

void TerminalSession::hand_back() {
    g_saved.armed = 0;
    // Without an alternate screen the picture stays: the shell goes on below it.
    if (full_screen_ && terminfo_->string("rmcup").empty() && rows_ > 0) write(expand(capabilities_.cup, rows_ - 1, 0));
    restore_saved_terminal();
}

void TerminalSession::stop() {
    hand_back();
    struct sigaction stop_now {};
    struct sigaction ours {};
    stop_now.sa_handler = SIG_DFL;
    sigemptyset(&stop_now.sa_mask);
    sigaction(SIGTSTP, &stop_now, &ours);
    raise(SIGTSTP);  // the program stops here until continued (at once in an orphaned process group)
    sigaction(SIGTSTP, &ours, nullptr);
    g_saved.continued = 0;
    take_again();
}

void TerminalSession::take_again() {
    set_raw_modes();
    // The terminal may still be as the program left it (stopped by SIGSTOP): back to plain
    // first, so that entering the alternate screen saves the user's cursor and attributes.
    write(std::string_view(g_saved.reset, g_saved.reset_length));
    write(start_strings());
    g_saved.resized = 1;  // the size may have changed meanwhile
    g_saved.armed = 1;
}

void TerminalSession::drain_events() const {
    char drain[64];
    while (g_saved.winch_pipe[0] >= 0 && read(g_saved.winch_pipe[0], drain, sizeof drain) == sizeof drain) {
    }
}

bool TerminalSession::take_resize() {
    if (!g_saved.resized || !active_) return false;
    g_saved.resized = 0;
    read_size();
    return true;
}

std::vector<KeySequence> TerminalSession::key_sequences() const {
    struct Named {
        const char* name;
        Key key;
    };
    const Named names[] = {
        // clang-format off
        {"kcuu1", key_scan(scan::up)},     {"kcud1", key_scan(scan::down)},
        {"kcub1", key_scan(scan::left)},   {"kcuf1", key_scan(scan::right)},
        {"khome", key_scan(scan::home)},   {"kend", key_scan(scan::end)},
        {"kpp", key_scan(scan::page_up)},  {"knp", key_scan(scan::page_down)},
        {"kich1", key_scan(scan::insert)}, {"kdch1", key_scan(scan::del)},
        {"kcbt", key_scan(15)},            {"kent", key_char(13)},
        {"kf1", key_scan(function_key_scan(1))},   {"kf2", key_scan(function_key_scan(2))},
        {"kf3", key_scan(function_key_scan(3))},   {"kf4", key_scan(function_key_scan(4))},
        {"kf5", key_scan(function_key_scan(5))},   {"kf6", key_scan(function_key_scan(6))},
        {"kf7", key_scan(function_key_scan(7))},   {"kf8", key_scan(function_key_scan(8))},
        {"kf9", key_scan(function_key_scan(9))},   {"kf10", key_scan(function_key_scan(10))},
        {"kf11", key_scan(function_key_scan(11))}, {"kf12", key_scan(function_key_scan(12))},
        // clang-format on
    };
    std::vector<KeySequence> out;
    for (const auto& named : names) {
        std::string bytes = terminfo_ != nullptr ? terminfo_->string(named.name) : std::string();
        if (bytes.size() >= 2 && bytes[0] == '\x1b') out.push_back({bytes, named.key});
    }
    return out;
}

}  // namespace kavron
