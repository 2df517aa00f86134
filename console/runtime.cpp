#include "console/runtime.hpp"

#include <algorithm>
#include <stdexcept>

#include "console/failure.hpp"
#include "console/pages/page_store.hpp"
#include "pc/program_end.hpp"

namespace kavron {

namespace {

// Segment of the text memory for an equipment word: bits 4 and 5 both set (initial video
// mode 80x25 monochrome) mean the monochrome adapter, anything else the colour one.
std::uint16_t text_memory_segment(std::uint16_t equipment) {
    constexpr std::uint16_t initial_video_mode_bits = 0x0030;
    return (equipment & initial_video_mode_bits) == initial_video_mode_bits ? mono_segment : colour_segment;
}

}  // namespace

Runtime::Runtime(Platform platform, const RuntimeSettings& settings)
    : platform_(platform),
      settings_(settings),
      screen_(platform.display),
      files_(platform.drive, platform.trace, settings.disk_faults),
      sound_(platform.clock, platform.front_end, platform.keyboard, platform.trace, platform.player,
             platform.recorder) {
    // A Ctrl-Break that arrives while a sound waits for the queue also counts.
    sound_.check_before_entry([this] { check_break_at_sound(); });
    platform_.front_end.on_show_started(0);  // a fresh run: no show yet
}

void Runtime::clear_screen() {
    step([&] { screen_.clear_screen(); });
}

void Runtime::move_cursor(int row, int column) {
    step([&] { screen_.move_cursor(row, column); });
}

void Runtime::move_cursor(int row, int column, int visibility) {
    step([&] { screen_.move_cursor(row, column, visibility); });
}

void Runtime::hide_cursor() {
    step([&] { screen_.hide_cursor(); });
}

void Runtime::set_colour(int foreground, int background) {
    step([&] { screen_.set_colour(foreground, background); });
}

void Runtime::print_text(std::string_view text) {
    step([&] { screen_.print_text(text); });
}

void Runtime::print_line(std::string_view text) {
    step([&] { screen_.print_line(text); });
}

int Runtime::cursor_row() {
    return step([&] { return screen_.cursor_row(); });
}

int Runtime::cursor_column() {
    return step([&] { return screen_.cursor_column(); });
}

void Runtime::show_page(int n) {
    step([&] {
        if (n < 0 || n >= page_count) throw Failure{failure::illegal_function_call};
        std::uint16_t equipment = platform_.machine.low.read_word(equipment_word_address);
        TextMemory* memory = platform_.display.memory_at(text_memory_segment(equipment));
        if (memory == nullptr) throw std::logic_error("no text memory at the display segment");
        // The PC copies 2048 little-endian words in ascending order; bytes in order are the same.
        std::span<const std::uint8_t, page_bytes> page = stored_page(n);
        std::copy(page.begin(), page.end(), memory->begin());
        screen_.hide_cursor();
    });
}

Key Runtime::take_key() {
    FrontEnd& front_end = platform_.front_end;
    Keyboard& keyboard = platform_.keyboard;
    front_end.present(platform_.display);
    front_end.collect(keyboard);
    if (keyboard.take_break()) return key_char(3);
    if (keyboard.empty()) {
        front_end.on_empty(keyboard);
        if (keyboard.take_break()) return key_char(3);
    }
    return keyboard.take();
}

Key Runtime::read_key() {
    return step([&] { return take_key(); });
}

Key Runtime::wait_key(const KeyWant& want) {
    return step([&] {
        platform_.front_end.on_key_wait(platform_.display, want);
        for (;;) {
            Key key = take_key();
            if (!key.empty()) return key;
            platform_.front_end.idle(platform_.keyboard, std::nullopt);
        }
    });
}

void Runtime::pause(long counts) {
    step([&] {
        platform_.front_end.present(platform_.display);
        if (counts <= 0) return;
        std::int64_t until = platform_.clock.now_us() + counts * settings_.pause_count_us;
        platform_.front_end.idle(platform_.keyboard, until);
    });
}

void Runtime::check_break_at_sound() {
    platform_.front_end.collect(platform_.keyboard);
    if (!platform_.keyboard.take_break()) return;
    screen_.print_line();
    screen_.print_line("*Break*");
    throw ProgramEnd{EndReason::break_key, 0, "*Break*"};
}

void Runtime::queue_sound(int frequency_hz, std::int64_t units) { sound_.queue({frequency_hz, units}); }

void Runtime::play_music(std::string_view music) {
    step([&] {
        check_break_at_sound();
        sound_.play_music(music);
    });
}

void Runtime::sound_tone(int frequency_hz, int duration_ticks) {
    step([&] {
        check_break_at_sound();
        if (frequency_hz < 37 || duration_ticks < 0) throw Failure{failure::illegal_function_call};
        queue_sound(frequency_hz, static_cast<std::int64_t>(duration_ticks) * 32);
    });
}

void Runtime::beep() {
    step([&] {
        check_break_at_sound();
        queue_sound(800, 128);
    });
}

void Runtime::open_for_output(std::string_view name, int file_number) {
    step([&] { files_.open_for_output(name, file_number); });
}

void Runtime::write_line(int file_number, std::string_view text) {
    step([&] { files_.write_line(file_number, text); });
}

void Runtime::close_file(int file_number) {
    step([&] { files_.close_file(file_number); });
}

void Runtime::set_error_trap(ErrorHandler handler) {
    step([&] { trap_ = std::move(handler); });
}

int Runtime::error_code() {
    return step([&] { return error_code_; });
}

void Runtime::retry_failed_step() {
    count_step();
    if (!handler_running_) throw std::logic_error("retry_failed_step outside an error handler");
    throw RetryFailedStep{};
}

bool Runtime::take_failure(const Failure& failure) {
    if (!trap_ || handler_running_) return false;
    error_code_ = failure.code;
    handler_running_ = true;
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{handler_running_};
    ErrorHandler handler = trap_;  // the handler may set another trap while it runs
    try {
        handler(*this);
    } catch (const RetryFailedStep&) {
    }
    return true;
}

void Runtime::common_exit() {
    count_step();
    if (common_exit_) common_exit_();
    throw ProgramEnd{EndReason::common_exit};
}

void Runtime::end_unhandled(const Failure& failure) {
    // The message goes through the screen model directly: printing it must not fail again.
    std::string message = std::string(failure_message(failure.code)) + " in line " + std::to_string(step_);
    screen_.print_line();
    screen_.print_line(message);
    screen_.print_line();
    platform_.trace.write("failure", {{"code", failure.code}, {"line", step_}});
    throw ProgramEnd{EndReason::unhandled, 0, message};
}

void Runtime::end_program() {
    sound_.stop();
    files_.close_all();
    screen_.show_cursor();
}

std::string chr(int code) {
    if (code < 0 || code > 255) throw std::out_of_range("character code");
    return std::string(1, static_cast<char>(code));
}

std::string repeat(int code, int count) {
    if (code < 0 || code > 255) throw std::out_of_range("character code");
    return std::string(static_cast<std::size_t>(count > 0 ? count : 0), static_cast<char>(code));
}

std::string blanks(int count) { return repeat(' ', count); }

}  // namespace kavron
