#include "tests/support/pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "pc/cp437.hpp"

extern char** environ;

namespace kavron::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the terminal properties a test looks at.
int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* props = static_cast<TerminalProps*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) props->cursor_visible = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) props->alternate_screen = value->boolean != 0;
    return 1;
}

const VTermScreenCallbacks screen_callbacks = {nullptr, nullptr, nullptr, settermprop,
                                               nullptr, nullptr, nullptr, nullptr};

void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

}  // namespace

// Terminal answers (to queries) go back to the program, unless it stays silent.
void answer(const char* bytes, size_t length, void* user) {
    auto* terminal = static_cast<PtyTerminal*>(user);
    if (!terminal->silent_) write_all(terminal->master_, bytes, length);
}

// OSC 4 (colours: index ; name or ? pairs) and OSC 104 (every colour back to the own),
// where the terminal takes them.
int palette_request(const char* command, size_t length, void* user) {
    auto* terminal = static_cast<PtyTerminal*>(user);
    std::string_view text(command, length);
    if (!terminal->answers_palette_) return 0;
    bool changed = false;
    if (text == "104") {
        terminal->palette_ = PtyTerminal::own_palette();
        changed = true;
    } else if (text.starts_with("4;")) {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream in(std::string(text.substr(2)));
        while (std::getline(in, part, ';')) parts.push_back(part);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            int index = 0;
            const char* last = parts[i].data() + parts[i].size();
            const auto [end, error] = std::from_chars(parts[i].data(), last, index);
            if (error != std::errc{} || end != last || index < 0 || index > 15) continue;
            auto& colour = terminal->palette_[static_cast<std::size_t>(index)];
            if (parts[i + 1] == "?") {
                const std::string reply = "\x1b]4;" + parts[i] + ";" + colour + "\x1b\\";
                terminal->held_answers_.emplace_back(
                    Clock::now() + std::chrono::milliseconds(terminal->palette_delay_ms_), reply);
            } else {
                colour = parts[i + 1];
                changed = true;
            }
        }
        terminal->send_due_answers();
    } else {
        return 0;
    }
    if (changed) terminal->palette_changes_.push_back(terminal->palette_);
    return 1;
}

// A control sequence libvterm does not know: the window-size request is noted (and
// honoured once the bytes are read, when the terminal does so).
int size_request(const char* leader, const long args[], int argcount, const char* intermed, char command, void* user) {
    if (command != 't' || leader != nullptr || intermed != nullptr || argcount != 3 || CSI_ARG(args[0]) != 8) return 0;
    auto* terminal = static_cast<PtyTerminal*>(user);
    std::pair<int, int> size{static_cast<int>(CSI_ARG(args[1])), static_cast<int>(CSI_ARG(args[2]))};
    terminal->size_requests_.push_back(size);
    if (terminal->honour_size_requests_) terminal->asked_size_ = size;
    return 1;
}

namespace {

const VTermParserCallbacks unknown_sequences = {nullptr,         nullptr, nullptr, size_request,
                                                palette_request, nullptr, nullptr};

bool inherited(const char* entry) {
    static const char* const dropped[] = {"TERM=",  "LANG=",    "LANGUAGE=", "LC_",
                                          "LINES=", "COLUMNS=", "TMUX",      "NO_COLOR="};
    for (const char* prefix : dropped)
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return false;
    return true;
}

}  // namespace

PtyTerminal::PtyTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, answer, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, &props_);
    vterm_screen_set_unrecognised_fallbacks(screen_, &unknown_sequences, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
    if (pid_ > 0 && exit_status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    vterm_free(vterm_);
}

void PtyTerminal::preload(std::string_view text) { vterm_input_write(vterm_, text.data(), text.size()); }

void PtyTerminal::start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                        int input_fd, int output_fd) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e)
        if (inherited(*e)) env_strings.emplace_back(*e);
    for (const std::string& entry : environment) {
        const std::string name = entry.substr(0, entry.find('=')) + "=";
        std::erase_if(env_strings, [&](const std::string& e) { return e.starts_with(name); });
        if (entry.find('=') != std::string::npos) env_strings.push_back(entry);
    }
    std::vector<char*> argv, envp;
    std::vector<std::string> argument_copies = arguments;
    for (auto& a : argument_copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(input_fd >= 0 ? input_fd : slave_, 0);
        dup2(output_fd >= 0 ? output_fd : slave_, 1);
        dup2(slave_, 2);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The program starts with every signal at its default, whatever ran the tests
        // (a background job has SIGINT and SIGQUIT ignored).
        for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

namespace {

// How much of the bytes ends on a whole UTF-8 character: all but the lead and continuation
// bytes of one the bytes stop inside.
std::size_t whole_utf8_prefix(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

}  // namespace

std::array<std::string, 16> PtyTerminal::own_palette() {
    std::array<std::string, 16> colours;
    for (int i = 0; i < 16; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "rgb:%04x/%04x/4242", i * 0x1111, (15 - i) * 0x0101);
        colours[static_cast<std::size_t>(i)] = name;
    }
    return colours;
}

void PtyTerminal::send_due_answers() {
    const auto now = Clock::now();
    auto due = [&](const auto& held) { return held.first <= now; };
    for (const auto& held : held_answers_)
        if (due(held) && !silent_) write_all(master_, held.second.data(), held.second.size());
    std::erase_if(held_answers_, due);
}

bool PtyTerminal::read_some(int timeout_ms) {
    send_due_answers();
    if (!held_answers_.empty()) {
        const auto next = std::min_element(held_answers_.begin(), held_answers_.end())->first;
        const auto until_ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        timeout_ms = static_cast<int>(std::clamp<long long>(until_ms + 1, 0, timeout_ms));
    }
    pollfd input{master_, POLLIN, 0};
    if (poll(&input, 1, timeout_ms) <= 0 || (input.revents & POLLIN) == 0) return false;
    char bytes[4096];
    ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;
    output_.append(bytes, static_cast<std::size_t>(n));
    // libvterm 0.1.4 misreads a UTF-8 character split between two writes (a slow machine's
    // reads split them anywhere): it is given whole characters only.
    unfinished_.append(bytes, static_cast<std::size_t>(n));
    const std::size_t whole = whole_utf8_prefix(unfinished_);
    vterm_input_write(vterm_, unfinished_.data(), whole);
    unfinished_.erase(0, whole);
    if (asked_size_) {
        auto [rows, columns] = *asked_size_;
        asked_size_.reset();
        if (rows > 0 && columns > 0) resize(rows, columns);
    }
    return true;
}

bool PtyTerminal::wait_for(const std::function<bool()>& condition, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        read_some(static_cast<int>(std::min<long long>(left, 50)));
    }
    return true;
}

bool PtyTerminal::wait_for_text(std::string_view text, int timeout_ms) {
    return wait_for([&] { return shows(text); }, timeout_ms);
}

void PtyTerminal::pump(int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        read_some(static_cast<int>(std::max<long long>(left, 1)));
    }
}

bool PtyTerminal::read_until_readable(int fd, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0) return false;
        pollfd fds[2] = {{master_, POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(std::min<long long>(left, 50))) < 0) continue;
        if ((fds[0].revents & POLLIN) != 0) read_some(0);
        if (fds[1].revents != 0) return true;
    }
}

void PtyTerminal::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n <= 0) throw std::runtime_error("cannot write to the pty");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtyTerminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::signal(int number) {
    if (pid_ > 0 && exit_status_ < 0) kill(pid_, number);
}

int PtyTerminal::wait_exit(int timeout_ms) {
    if (exit_status_ >= 0) return exit_status_;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            while (read_some(100)) {
            }
            return exit_status_;
        }
        if (Clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exit_status_ = 128 + SIGKILL;
            return -1;
        }
        read_some(20);
    }
}

namespace {

int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // a direct colour: the program never sends one
}

}  // namespace

EmulatedCell PtyTerminal::cell(int row, int column) const { return emulated_cell(screen_, row, column); }

EmulatedCell emulated_cell(VTermScreen* screen, int row, int column) {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &raw);
    EmulatedCell cell;
    cell.glyph = raw.chars[0];
    cell.foreground = colour_index(raw.fg, true);
    cell.background = colour_index(raw.bg, false);
    cell.bold = raw.attrs.bold != 0;
    cell.underline = raw.attrs.underline != 0;
    cell.blink = raw.attrs.blink != 0;
    cell.reverse = raw.attrs.reverse != 0;
    return cell;
}

std::string PtyTerminal::row_text(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
        char32_t glyph = cell(row, column).glyph;
        text += utf8(glyph == 0 ? U' ' : glyph);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool PtyTerminal::shows(std::string_view text) const {
    for (int row = 0; row < rows_; ++row)
        if (row_text(row).find(text) != std::string::npos) return true;
    return false;
}

termios PtyTerminal::modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

void PtyTerminal::set_modes(const termios& modes) { tcsetattr(slave_, TCSANOW, &modes); }

bool PtyTerminal::pen_is_plain() const { return emulated_pen_is_plain(vterm_); }

bool emulated_pen_is_plain(VTerm* vterm) {
    VTermState* state = vterm_obtain_state(vterm);
    VTermValue value{};
    for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
        vterm_state_get_penattr(state, attr, &value);
        if (value.number != 0) return false;  // bool and number attributes share the slot
    }
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) return false;
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    return VTERM_COLOR_IS_DEFAULT_BG(&value.color);
}

long process_cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    auto after_name = stat.rfind(')');
    if (after_name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(after_name + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

long long process_cpu_ns(pid_t pid) {
    std::error_code error;
    long long total = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        long long ran_ns = 0;
        if (in >> ran_ns) {
            total += ran_ns;
            any = true;
        }
    }
    return any ? total : -1;
}

bool process_maps(pid_t pid, std::string_view name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);) {
        auto path = line.find('/');
        if (path != std::string::npos && line.find(name, path) != std::string::npos) return true;
    }
    return false;
}

long process_read_calls(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    for (std::string name; in >> name;) {
        long value = -1;
        if (!(in >> value)) return -1;
        if (name == "syscr:") return value;
    }
    return -1;
}

}  // namespace kavron::testing
