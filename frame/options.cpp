#include "frame/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace kavron {

namespace {

constexpr const char* description =
    "A keyboard-paced sales demonstration of KAVRON, the hard-disk menu for DOS PCs, on an\n"
    "80x25 text screen. Without --demo a menu of the four shows is shown (3 5 7 9 or the\n"
    "cursor keys and ENTER pick, S switches the sound, A starts attract mode, Esc or Q ends);\n"
    "each show comes back to it. Attract mode runs the shows by themselves, one after another,\n"
    "until a key brings the menu. Keys: Ctrl-C is Ctrl-Break; Ctrl-\\ quits at once.";

// A 16-bit signed whole number, or nothing.
std::optional<std::int16_t> integer16(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
    if (value < -32768 || value > 32767) return {};
    return static_cast<std::int16_t>(value);
}

std::optional<std::int16_t> demo_value(const std::string& text) {
    if (text == "install") return 3;
    if (text == "fileutil") return 5;
    if (text == "mail") return 7;
    if (text == "docs") return 9;
    return integer16(text);
}

std::optional<std::int16_t> sound_value(const std::string& text) {
    if (text == "on") return 1;
    if (text == "off") return 0;
    return integer16(text);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CLI::ValidationError("--keys-file", "cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv, std::ostream& out,
                            std::ostream& err) {
    CLI::App app(description, "kavron-demo");
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("kavron-demo: ") + e.what() + " (see --help)\n";
    });
    app.set_version_flag("--version", std::string("kavron-demo ") + program_version);

    Options options;
    std::string demo, sound, keys, keys_file;
    auto* demo_option =
        app.add_option("--demo", demo,
                       "Run one demonstration, then end: install, fileutil, mail, docs, or a selector "
                       "number (default: the menu)")
            ->type_name("NAME|N")
            ->check([](const std::string& v) {
                return demo_value(v) ? std::string{}
                                     : "'" + v + "' is not install, fileutil, mail, docs or a whole number from -32768 to 32767";
            });
    app.add_flag("--attract", options.attract,
                 "The shows by themselves until a key (attract mode)")
        ->excludes(demo_option);
    app.add_option("--attract-pace", options.attract_pace,
                   "Scale attract mode's waits, 0-100 (default 1)")
        ->type_name("FACTOR")
        ->excludes(demo_option)
        ->check([](const std::string& v) {
            double x = -1;
            std::istringstream in(v);
            in >> x;
            return (in && in.eof() && std::isfinite(x) && x >= 0 && x <= 100)
                       ? std::string{}
                       : "'" + v + "' is not a factor from 0 to 100";
        });
    app.add_option("--sound", sound, "Sound flag: on, off, or a number (default on; the menu's S switches it)")
        ->type_name("on|off|N")
        ->check([](const std::string& v) {
            return sound_value(v) ? std::string{}
                                  : "'" + v + "' is not on, off or a whole number from -32768 to 32767";
        });
    app.add_option("--pause-ms", options.pause_ms, "Real duration of one pause count in ms (default 1)")
        ->type_name("MS")
        ->check([](const std::string& v) {
            double x = -1;
            std::istringstream in(v);
            in >> x;
            return (in && in.eof() && std::isfinite(x) && x >= 0 && x <= 10000)
                       ? std::string{}
                       : "'" + v + "' is not a number of ms from 0 to 10000";
        });
    app.add_option("--volume", options.volume, "Loudness of the sound, 0-100 (default 40)")
        ->type_name("0-100")
        ->check(CLI::Range(0, 100));
    app.add_option("--wav", options.wav_file,
                   "Record the run's sound to FILE (16-bit mono WAV, 48000 Hz)")->type_name("FILE");
    app.add_option("--hand-back-file", options.hand_back_file,
                   "Write the name handed back to the menu, and a newline, to FILE")->type_name("FILE");
    auto* headless = app.add_flag("--headless", options.headless,
                                  "No terminal: keys from --keys, virtual time");
    auto* keys_option = app.add_option("--keys", keys, "Headless key script, e.g. \"SPACE a @2500:ENTER\"")
                            ->type_name("SCRIPT")
                            ->needs(headless);
    app.add_option("--keys-file", keys_file, "Headless key script read from FILE")
        ->type_name("FILE")
        ->needs(headless)
        ->excludes(keys_option);
    app.add_flag("--mono", options.mono,
                 "Monochrome display, as on a terminal without colours");
    app.add_flag("--soft-blink", options.soft_blink,
                 "Blink blinking text by redrawing it, for terminals that do not blink");
    app.add_option("--dump", options.dump_file, "At the end, write the 4000 screen bytes to FILE")->type_name("FILE");
    app.add_option("--dump-text", options.dump_text_file, "At the end, write the screen as UTF-8 text to FILE")->type_name("FILE");
    app.add_option("--trace", options.trace_file, "Write the run's events as JSON lines to FILE")->type_name("FILE");

    app.add_option("--drive-a", options.drive_a,
                   "Directory that is drive A: (never created; default: the state directory)")
        ->type_name("DIR");
    std::string faults;
    app.add_option("--disk-faults", faults, "Make disk attempts fail, e.g. 1:71,4:61")
        ->type_name("N:CODE,...")
        ->check([](const std::string& v) {
            try {
                parse_disk_faults(v);
                return std::string{};
            } catch (const std::invalid_argument& e) {
                return std::string(e.what());
            }
        });

    try {
        app.parse(argc, argv);
        options.menu = demo_option->count() == 0;
        if (!options.menu) options.demo_selector = *demo_value(demo);
        if (!sound.empty()) options.sound_flag = *sound_value(sound);
        if (!faults.empty()) options.disk_faults = parse_disk_faults(faults);
        std::string script = keys_file.empty() ? keys : read_file(keys_file);
        try {
            options.keys = parse_key_script(script);
        } catch (const KeyScriptError& e) {
            throw CLI::ValidationError(keys_file.empty() ? "--keys" : "--keys-file", e.what());
        }
    } catch (const CLI::Error& e) {
        int status = app.exit(e, out, err);
        return {std::nullopt, status == 0 ? 0 : 2};
    }
    return {options, 0};
}

}  // namespace kavron
