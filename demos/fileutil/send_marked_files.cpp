#include "demos/fileutil/send_marked_files.hpp"

#include <string>
#include <string_view>

#include "console/numbers.hpp"
#include "console/runtime.hpp"
#include "demos/scene_steps.hpp"

namespace kavron {

namespace {

// The viewer's words for a failure code.
std::string_view disk_message(int code) {
    switch (code) {
        case 71: return "Please check the drive door!";
        case 70: return "Please remove the write protect tab!";
        case 61: return "This disk is full!";
        default: return "Please check the disk drive!";
    }
}

}  // namespace

void disk_error_handler(Runtime& rt) {
    rt.set_colour(colour::yellow, colour::black);
    wrong_key_tone(rt);
    const std::string message(disk_message(rt.error_code()));
    const int column = round_half_away(40.0f - static_cast<float>(message.size()) / 2.0f);
    rt.move_cursor(2, column);
    rt.print_text(message);
    rt.set_colour(colour::black, colour::light_grey);
    rt.move_cursor(3, 28);
    rt.print_line("Press <ENTER> to continue");
    wait_for_first_character(rt, 13);
    rt.move_cursor(2, column);
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_line(blanks(static_cast<int>(message.size())));
    rt.move_cursor(3, 28);
    rt.set_colour(colour::light_grey, colour::black);
    rt.print_line(blanks(26));
    rt.retry_failed_step();
}

void send_marked_files(Runtime& rt) {
    const std::string text = "JUNK";
    rt.set_error_trap(disk_error_handler);
    constexpr int mark_rows[] = {3, 4, 8};
    for (int p = 1; p <= 3; ++p) {
        rt.open_for_output("A:JUNK", 1);
        rt.write_line(1, text);
        rt.move_cursor(mark_rows[p - 1], 12);
        rt.set_colour(colour::yellow, colour::black);
        rt.print_text(" ");
        rt.close_file(1);
        rt.pause(50);
    }
    rt.set_error_trap([](Runtime& trapped) { trapped.common_exit(); });
    rt.move_cursor(3, 30);
    rt.set_colour(colour::blinking(colour::white), colour::black);
    rt.print_text("Finished!");
    rt.move_cursor(20, 25);
    rt.set_colour(colour::light_cyan, colour::black);
    rt.print_text("Press <ENTER> to return to KAVRON menu. . .");
    wait_for_exact_enter(rt, false);
    rt.common_exit();
}

}  // namespace kavron
