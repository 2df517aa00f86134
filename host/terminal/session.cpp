#include "host/terminal/session.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "host/terminal/terminal_type.hpp"
#include "pc/display.hpp"

namespace kavron {

namespace {

// State the signal handlers reach; written while opening, before the handlers are armed.
// The signals whose default action dumps core: sent from outside (SIGQUIT) or a crash.
constexpr int crash_signals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};
constexpr std::size_t crash_count = sizeof crash_signals / sizeof crash_signals[0];

struct SavedTerminal {
    termios input{};
    termios output{};
    bool has_output = false;        // output is a different terminal from input
    char reset[512] = {};           // attributes off, cursor normal, keypad off, main screen
    std::size_t reset_length = 0;
    struct sigaction old_crash[crash_count] = {};
    struct sigaction old_winch = {};
    volatile sig_atomic_t armed = 0;
    volatile sig_atomic_t resized = 0;
    int winch_pipe[2] = {-1, -1};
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
    tcsetattr(0, TCSADRAIN, &g_saved.input);
    if (g_saved.has_output) tcsetattr(1, TCSADRAIN, &g_saved.output);
    write_all(1, g_saved.reset, g_saved.reset_length);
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

extern "C" void on_resize(int) {
    int saved_errno = errno;
    g_saved.resized = 1;
    if (g_saved.winch_pipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] auto n = write(g_saved.winch_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

// A terminal capability string without its padding marks ($<5>), or "".
std::string capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (std::string_view rest(value); !rest.empty();) {
        if (rest.starts_with("$<")) {
            auto close = rest.find('>');
            if (close != std::string_view::npos) {
                rest.remove_prefix(close + 1);
                continue;
            }
        }
        out += rest.front();
        rest.remove_prefix(1);
    }
    return out;
}

// Precomputes what the crash handler writes: attributes off, cursor normal, keypad
// transmit off, alternate screen left.
void prepare_reset_strings() {
    std::string reset = capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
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

// SIGWINCH through a pipe, so a blocked poll() wakes up (installed before ncurses would).
void install_resize_watch() {
    g_saved.resized = 0;
    if (pipe(g_saved.winch_pipe) == 0) {
        for (int fd : g_saved.winch_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGWINCH, &action, &g_saved.old_winch);
}

void remove_resize_watch() {
    sigaction(SIGWINCH, &g_saved.old_winch, nullptr);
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

// Refuses terminals the demonstration cannot run on, saying why.
void check_terminal() {
    if (!isatty(0)) throw TerminalUnavailable("standard input is not a terminal (use --headless to run without one)");
    if (!isatty(1)) throw TerminalUnavailable("standard output is not a terminal (use --headless to run without one)");
    auto [rows, columns] = reported_size(1);
    if (rows == 0 || columns == 0) return;  // unknown: ncurses decides, the notice covers it
    if (rows < screen_rows || columns < screen_columns)
        throw TerminalUnavailable("the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
                                  "; the demonstration needs at least " + std::to_string(screen_columns) +
                                  "x" + std::to_string(screen_rows));
}

bool same_terminal(int a, int b) {
    const char* name_a = ttyname(a);
    if (name_a == nullptr) return false;
    std::string copy = name_a;
    const char* name_b = ttyname(b);
    return name_b != nullptr && copy == name_b;
}

}  // namespace

TerminalSession::TerminalSession(bool want_colour) {
    check_terminal();
    if (std::string problem = terminal_type_problem(); !problem.empty()) throw TerminalUnavailable(problem);
    tcgetattr(0, &g_saved.input);
    g_saved.has_output = !same_terminal(0, 1);
    if (g_saved.has_output) tcgetattr(1, &g_saved.output);
    choose_locale();
    install_resize_watch();

    std::fflush(stdout);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        remove_resize_watch();
        std::setlocale(LC_CTYPE, saved_locale_.c_str());
        throw TerminalUnavailable("cannot open the terminal");
    }
    install_crash_handlers();
    try {
        prepare_reset_strings();
        g_saved.armed = 1;
        raw();
        noecho();
        nonl();
        typeahead(-1);  // never cut an update short for waiting input: a page appears whole
        leaveok(stdscr, TRUE);
        curs_set(0);
        if (want_colour && has_colors() && start_color() == OK) colours_ = COLORS >= 8 ? COLORS : 0;
        set_raw_input();
    } catch (...) {
        end();
        throw;
    }
}

TerminalSession::~TerminalSession() { end(); }

void TerminalSession::end() {
    if (screen_ == nullptr) return;
    g_saved.armed = 0;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    restore_saved_terminal();
    remove_crash_handlers();
    remove_resize_watch();
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
}

void TerminalSession::choose_locale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    saved_locale_ = current ? current : "C";
    auto utf8_now = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
    std::setlocale(LC_CTYPE, "");
    unicode_ = utf8_now();
    if (!unicode_ && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) unicode_ = utf8_now();
}

void TerminalSession::set_raw_input() {
    termios modes{};
    if (tcgetattr(0, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(0, TCSADRAIN, &modes);
    def_prog_mode();
}

int TerminalSession::resize_fd() const { return g_saved.winch_pipe[0]; }

bool TerminalSession::take_resize() {
    char drain[64];
    while (g_saved.winch_pipe[0] >= 0 && read(g_saved.winch_pipe[0], drain, sizeof drain) > 0) {
    }
    if (!g_saved.resized || screen_ == nullptr) return false;
    g_saved.resized = 0;
    auto [rows, columns] = reported_size(1);
    if (rows > 0 && columns > 0) resizeterm(rows, columns);
    return true;
}

std::vector<KeySequence> TerminalSession::key_sequences() const {
    struct Named {
        const char* name;
        Key key;
    };
    const Named names[] = {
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
    };
    std::vector<KeySequence> out;
    for (const auto& named : names) {
        std::string bytes = capability(named.name);
        if (bytes.size() >= 2 && bytes[0] == '\x1b') out.push_back({bytes, named.key});
    }
    return out;
}

}  // namespace kavron
