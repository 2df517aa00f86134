#pragma once
// The command line.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.hpp"
#include "host/headless/key_script.hpp"
#include "manager/kiosk.hpp"
#include "manager/page_device.hpp"

namespace kavron {

struct Options {
    bool menu = false;          // no --demo: the built-in manager's menu picks the shows
    bool attract = false;       // start the menu in attract mode
    double attract_pace = 1.0;  // attract mode's looks scaled by this
    bool kiosk = false;         // attract mode for a stand: again after kiosk_idle_s without a key
    int kiosk_idle_s = kiosk_idle_default_s;
    std::optional<PageDevice> web_menu;  // the menu's words as the web page shows them on the device
    std::int16_t demo_selector = 0;
    std::int16_t sound_flag = 1;
    double pause_ms = 1.0;
    int volume = 40;       // 0-100 of the live output and the WAV file
    std::string wav_file;  // record the run's sound here
    bool headless = false;
    bool mono = false;        // the monochrome adapter
    bool soft_blink = false;  // blink by redrawing
    bool pc_palette = true;   // --palette pc: the terminal's 16 colours set to the PC's where it answers
    bool transcript = false;  // the screens as plain text on standard output, nothing full-screen
    std::vector<ScriptKey> keys;
    std::string hand_back_file;
    std::string dump_file;
    std::string dump_text_file;
    std::string trace_file;
    std::string record_file;      // the run as a terminal cast (asciicast v2)
    std::string screenshot_file;  // the last screen as a PNG picture
    std::string screenshots_dir;  // a PNG picture at every key wait
    std::string drive_a;          // empty: the default directory, created on first use
    DiskFaults disk_faults;
    std::string video_file;  // the run as a video with its sound (.mp4 or .webm)
    int video_width = 1440;  // its size, 4:3
    int video_height = 1080;
    std::optional<double> video_limit_s;  // the video and the GIF stop after this
    std::string animation_file;           // the run as an animated GIF

    // True when a recording is asked for.
    bool records() const {
        return !record_file.empty() || !screenshot_file.empty() || !screenshots_dir.empty() || !video_file.empty() ||
               !animation_file.empty();
    }
};

struct ParsedOptions {
    std::optional<Options> options;  // set when the program is to run
    int exit_status = 0;             // otherwise: 0 after --help or --version, 2 for bad usage
};

// The selector a --demo value names (install, fileutil, mail, docs or a whole number), or none.
std::optional<std::int16_t> demo_value(const std::string& text);
// The factor of attract mode's waits: 0-100, decimal digits and a point, or nothing.
std::optional<double> factor_value(const std::string& text);
// The sound flag a --sound value names (on, off or a whole number), or none.
std::optional<std::int16_t> sound_value(const std::string& text);

// True when text is decimal digits, with a leading minus and one decimal point where they
// are allowed: no blanks, no plus, no hexadecimal, no exponent.
bool decimal_digits(std::string_view text, bool minus, bool point);
// A number of decimal digits and at most one point from 0 to `highest`, or nothing. Read by
// hand, in no locale (and the web's library has no from_chars for doubles).
std::optional<double> decimal_value(const std::string& text, double highest);

// Parses the arguments (with CLI11: the native program's alone); help and version go to out, usage errors (one line,
// see app/messages.hpp) to err.
ParsedOptions parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace kavron
