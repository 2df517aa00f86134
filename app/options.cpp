#include "app/options.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "app/messages.hpp"
#include "build_version.hpp"
#include "frame/show_table.hpp"
#include "manager/kiosk.hpp"

namespace kavron {

namespace {

constexpr const char* description =
    "A keyboard-paced sales demonstration of KAVRON, the hard-disk menu for DOS PCs,\n"
    "on an 80x25 text screen. Without --demo a menu of the four shows comes first,\n"
    "and each show comes back to it; --attract (or A on the menu) runs them by\n"
    "themselves until a key. In a show Ctrl-] goes back to the menu, Ctrl-\\ quits,\n"
    "Ctrl-C is Ctrl-Break (the show ends at its next sound). F1 on the menu: help.";

constexpr const char* footer = "The shows, keys, key scripts and files: man 6 kavron-demo";

// Help with one line per option: its name, its argument and our description, within 80
// columns (option and argument in the first 27, a description of up to 52 after them).
// CLI11's own additions (the validators' types, Needs:, Excludes:) stay out: a usage
// error names them when they matter.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(28); }
    // Usage first, then what the program is, the options and the footer.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        return make_usage(app, std::move(name)) + "\n" + make_description(app) + make_groups(app, mode) + "\n" +
               make_footer(app);
    }
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_type_size() == 0 ? std::string{} : " " + option->get_type_name();
    }
};

std::string version_text() {
    std::string text = std::string("kavron-demo ") + KAVRON_VERSION;
    if (KAVRON_COMMIT[0] != '\0') text += std::string(" (git ") + KAVRON_COMMIT + ")";
    return text;
}

// NO_COLOR set to anything but the empty text asks for no colours.
bool no_colour_asked() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

}  // namespace

namespace {

// The loudness, 0-100, or nothing.
std::optional<int> volume_value(const std::string& text) {
    int value = -1;
    if (!decimal_digits(text, false, false)) return {};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > 100) return {};
    return value;
}

// A file name that ends in one of the endings, in any case.
bool ends_in(const std::string& name, std::initializer_list<std::string_view> endings) {
    for (std::string_view ending : endings) {
        if (name.size() <= ending.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < ending.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(name[name.size() - ending.size() + i])) == ending[i];
        if (same) return true;
    }
    return false;
}

// The sizes --video-size takes, the first the default.
constexpr std::pair<int, int> video_sizes[] = {{1440, 1080}, {960, 720}, {2880, 2160}};

std::optional<std::pair<int, int>> video_size_value(const std::string& text) {
    for (const auto& [width, height] : video_sizes)
        if (text == std::to_string(width) + "x" + std::to_string(height)) return std::pair{width, height};
    return {};
}

// The length of a pause count in ms, 0-10000, or nothing.
std::optional<double> pause_value(const std::string& text) { return decimal_value(text, 10000); }

// A key script is a few lines of text; anything bigger is the wrong file.
constexpr std::size_t longest_key_file = 1 << 20;

// A key script file: a regular file of at most longest_key_file bytes. Opened without
// blocking (a FIFO) and checked on the open descriptor.
std::string read_key_file(const std::string& path) {
    auto refuse = [&](const std::string& why) {
        throw CLI::ValidationError("--keys-file", "cannot read " + path + ": " + why);
    };
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) refuse(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0) refuse(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) refuse("not a regular file");
    auto too_big = [&] { refuse("larger than " + std::to_string(longest_key_file >> 20) + " MiB"); };
    if (static_cast<std::uintmax_t>(info.st_size) > longest_key_file) too_big();
    // Files such as those in /proc say 0 bytes and hold more: read to one byte past the limit.
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refuse(std::strerror(errno));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > longest_key_file) too_big();
    }
    return text;
}

// A value that names a file or directory: empty is not a name.
std::string non_empty(const std::string& value) { return value.empty() ? "an empty name is not allowed" : ""; }

// What a file option's path stands for: the file's device and inode where it is a
// regular file, its absolute path with the links of its directories followed where it is
// not there yet, nothing for the rest (a device or a FIFO may take several outputs).
std::optional<std::string> file_identity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return {};
        return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return "path " + (error ? absolute.lexically_normal() : resolved).string();
}

// The files a run reads and writes, by option: two options naming one file would have the
// later one overwrite the other (or the key script). Throws naming both.
void refuse_one_file_twice(const std::vector<std::pair<std::string, const std::string*>>& files) {
    std::vector<std::pair<std::size_t, std::string>> seen;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = *files[i].second;
        if (path.empty()) continue;
        const std::optional<std::string> identity = file_identity(path);
        if (!identity) continue;
        for (const auto& [j, other] : seen) {
            if (other != *identity) continue;
            const std::string& other_path = *files[j].second;
            throw CLI::ValidationError(
                files[j].first + " and " + files[i].first,
                other_path == path ? "both name " + path : other_path + " and " + path + " are the same file");
        }
        seen.emplace_back(i, *identity);
    }
}

// True for the name of a picture --screenshots writes ("wait-", digits, ".png"), as the
// recorder names them (host/recording/run_recorder.cpp).
bool wait_picture_name(std::string_view name) {
    constexpr std::string_view prefix = "wait-", suffix = ".png";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for a picture's name or the temporary name it is written under first (".NAME.N.tmp").
bool pictures_name(std::string_view name) {
    if (wait_picture_name(name)) return true;
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
    name.remove_prefix(1);
    name.remove_suffix(4);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    const std::string_view digits = name.substr(dot + 1);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           wait_picture_name(name.substr(0, dot));
}

// True when two paths name one directory: by device and inode where both are there, else by
// their absolute paths with the links followed.
bool same_directory(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    std::error_code error;
    auto resolved = [&](const std::filesystem::path& path) {
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
        return (error ? absolute : canonical).lexically_normal();
    };
    return resolved(a) == resolved(b);
}

// The pictures of --screenshots replace the files under their names in its directory (and
// an earlier run's are removed at the start): a file an option names there under such a
// name, itself or where its link leads, would be lost or would overwrite a picture. Throws
// naming both options.
void refuse_pictures_names(const std::vector<std::pair<std::string, const std::string*>>& files,
                           const std::string& pictures_dir) {
    if (pictures_dir.empty()) return;
    for (const auto& [option, path] : files) {
        if (path->empty()) continue;
        std::error_code error;
        const std::filesystem::path given(*path);
        // Where its links lead, also to a file not there yet; and with its directories' too.
        std::filesystem::path led = given;
        for (int links = 0; links < 40 && std::filesystem::is_symlink(led, error); ++links) {
            const std::filesystem::path target = std::filesystem::read_symlink(led, error);
            if (error) break;
            led = target.is_absolute() ? target : led.parent_path() / target;
        }
        std::filesystem::path resolved = std::filesystem::weakly_canonical(led, error);
        if (error) resolved = led;
        for (const std::filesystem::path& place : {given, led, resolved}) {
            if (!pictures_name(place.filename().string())) continue;
            const std::filesystem::path dir = place.has_parent_path() ? place.parent_path() : ".";
            if (!same_directory(dir, pictures_dir)) continue;
            throw CLI::ValidationError(option + " and --screenshots",
                                       *path + " is one of the pictures' names in " + pictures_dir);
        }
    }
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app(description, "kavron-demo");
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(footer);
    app.set_help_flag("-h,--help", "Show this help and exit");
    app.set_version_flag("--version", version_text(), "Show the version and exit");

    // One entry per option; descriptions fit 52 columns. The manual page
    // (doc/kavron-demo.6.scd) and the bash completion (doc/kavron-demo.bash) list each too.
    Options options;
    std::string demo, sound, keys, keys_file, pause_ms, volume, attract_pace, kiosk_idle, web_menu;
    auto* demo_option =
        app.add_option("--demo", demo, "One show, no menu: " + show_names() + ", N")
            ->type_name("NAME|N")
            ->check([](const std::string& v) {
                return demo_value(v) ? std::string{}
                                     : "'" + v + "' is not " + show_names() + " or a whole number from -32768 to 32767";
            });
    app.add_flag("--attract", options.attract, "The shows by themselves until a key (attract mode)")
        ->excludes(demo_option);
    app.add_option("--attract-pace", attract_pace, "Scale attract mode's waits, 0-100 (default 1)")
        ->type_name("FACTOR")
        ->excludes(demo_option)
        ->check([](const std::string& v) {
            return factor_value(v) ? std::string{} : "'" + v + "' is not a factor from 0 to 100";
        });
    // --kiosk-idle alone is refused rather than making a kiosk: a kiosk's menu takes Esc and Q
    // away, which only the option that names it should do.
    auto* kiosk = app.add_flag("--kiosk", options.kiosk, "Attract mode for a stand: back after idle, no Esc")
                      ->excludes(demo_option);
    app.add_option("--kiosk-idle", kiosk_idle, "With --kiosk: seconds without a key (default 90)")
        ->type_name("SECONDS")
        ->needs(kiosk)
        ->check([](const std::string& v) {
            return kiosk_idle_value(v) ? std::string{} : "'" + v + "' is not " + kiosk_idle_range();
        });
    app.add_option("--web-menu", web_menu, "The web page's menu on a device: keys, touch, both")
        ->type_name("DEVICE")
        ->excludes(demo_option)
        ->check([](const std::string& v) {
            return page_device_value(v) ? std::string{} : "'" + v + "' is not keys, touch or both";
        });
    app.add_option("--sound", sound, "Sound flag: on, off or a number (default on)")
        ->type_name("on|off|N")
        ->check([](const std::string& v) {
            return sound_value(v) ? std::string{} : "'" + v + "' is not on, off or a whole number from -32768 to 32767";
        });
    app.add_option("--pause-ms", pause_ms, "Real length of one pause count in ms (default 1)")
        ->type_name("MS")
        ->check([](const std::string& v) {
            return pause_value(v) ? std::string{} : "'" + v + "' is not a number of ms from 0 to 10000";
        });
    app.add_option("--volume", volume, "Loudness of the sound (default 40)")
        ->type_name("0-100")
        ->check([](const std::string& v) {
            return volume_value(v) ? std::string{} : "'" + v + "' is not a whole number from 0 to 100";
        });
    app.add_option("--wav", options.wav_file, "Record the sound to FILE (WAV, 16-bit mono, 48 kHz)")
        ->type_name("FILE")
        ->check(non_empty);
    app.add_option("--hand-back-file", options.hand_back_file, "Write the name handed back to the menu to FILE")
        ->type_name("FILE")
        ->check(non_empty);
    auto* headless = app.add_flag("--headless", options.headless, "No terminal: keys from a script, virtual time");
    auto* keys_option = app.add_option("--keys", keys, "Headless key script, e.g. \"SPACE a @2500:ENTER\"")
                            ->type_name("SCRIPT")
                            ->needs(headless);
    app.add_option("--keys-file", keys_file, "Headless key script read from FILE (1 MiB at most)")
        ->type_name("FILE")
        ->check(non_empty)
        ->needs(headless)
        ->excludes(keys_option);
    auto* mono = app.add_flag("--mono", options.mono, "Monochrome display (also chosen by NO_COLOR)");
    bool colour = false;
    app.add_flag("--colour", colour, "Colours even when NO_COLOR is set")->excludes(mono);
    app.add_flag("--soft-blink", options.soft_blink, "Blink by redrawing, for terminals that do not blink");
    std::string palette;
    app.add_option("--palette", palette, "The PC's colours or the terminal's own (default pc)")
        ->type_name("pc|terminal")
        ->check([](const std::string& v) {
            return v == "pc" || v == "terminal" ? std::string{} : "'" + v + "' is not pc or terminal";
        });
    app.add_flag("--transcript", options.transcript, "Screens as plain text for screen readers; F2 rereads");
    app.add_option("--dump", options.dump_file, "At the end, write the 4000 screen bytes to FILE")
        ->type_name("FILE")
        ->check(non_empty);
    app.add_option("--dump-text", options.dump_text_file, "At the end, write the screen as UTF-8 text to FILE")
        ->type_name("FILE")
        ->check(non_empty);
    app.add_option("--trace", options.trace_file, "Write the run's events as JSON lines to FILE")
        ->type_name("FILE")
        ->check(non_empty);
    app.add_option("--record", options.record_file, "Record the run as a terminal cast (asciicast v2)")
        ->type_name("FILE")
        ->check(non_empty);
    app.add_option("--screenshot", options.screenshot_file, "At the end, write the screen as a PNG picture")
        ->type_name("FILE")
        ->check(non_empty);
    app.add_option("--screenshots", options.screenshots_dir, "Write a PNG at every key wait: DIR/wait-001.png, ...")
        ->type_name("DIR")
        ->check(non_empty);
    auto* video =
        app.add_option("--video", options.video_file, "Record the run as a video: FILE.mp4 or FILE.webm")
            ->type_name("FILE")
            ->check([](const std::string& v) {
                if (v.empty()) return std::string("an empty name is not allowed");
                return ends_in(v, {".mp4", ".webm"}) ? std::string{} : "'" + v + "' does not end in .mp4 or .webm";
            });
    std::string video_size, video_limit;
    app.add_option("--video-size", video_size, "Video size: 1440x1080 (default), 960x720, 2880x2160")
        ->type_name("WxH")
        ->needs(video)
        ->check([](const std::string& v) {
            return video_size_value(v) ? std::string{} : "'" + v + "' is not 1440x1080, 960x720 or 2880x2160";
        });
    auto* limit = app.add_option("--video-limit", video_limit, "Stop the video and the GIF after SECONDS")
                      ->type_name("SECONDS")
                      ->check([](const std::string& v) {
                          const std::optional<double> s = decimal_value(v, 1e6);
                          return s && *s > 0 ? std::string{} : "'" + v + "' is not a number of seconds above 0";
                      });
    auto* animation = app.add_option("--animation", options.animation_file, "Record the run as an animated GIF")
                          ->type_name("FILE.gif")
                          ->check([](const std::string& v) {
                              if (v.empty()) return std::string("an empty name is not allowed");
                              return ends_in(v, {".gif"}) ? std::string{} : "'" + v + "' does not end in .gif";
                          });
    app.add_option("--drive-a", options.drive_a, "Directory that is drive A: (it is never created)")
        ->type_name("DIR")
        ->check(non_empty);
    std::string faults;
    app.add_option("--disk-faults", faults, "Make disk attempts fail, e.g. 1:71,5:61")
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
        const std::vector<std::pair<std::string, const std::string*>> files = {
            {"--keys-file", &keys_file},
            {"--wav", &options.wav_file},
            {"--hand-back-file", &options.hand_back_file},
            {"--dump", &options.dump_file},
            {"--dump-text", &options.dump_text_file},
            {"--trace", &options.trace_file},
            {"--record", &options.record_file},
            {"--screenshot", &options.screenshot_file},
            {"--video", &options.video_file},
            {"--animation", &options.animation_file}};
        refuse_one_file_twice(files);
        refuse_pictures_names(files, options.screenshots_dir);
        if (limit->count() > 0 && video->count() == 0 && animation->count() == 0)
            throw CLI::ValidationError("--video-limit", "needs --video or --animation");
        if (!video_size.empty()) std::tie(options.video_width, options.video_height) = *video_size_value(video_size);
        if (!video_limit.empty()) options.video_limit_s = *decimal_value(video_limit, 1e6);
        options.menu = demo_option->count() == 0;
        if (!options.menu) options.demo_selector = *demo_value(demo);
        // The terminal's colours only: headless runs have none to leave out.
        if (!options.headless && !colour && no_colour_asked()) options.mono = true;
        if (!sound.empty()) options.sound_flag = *sound_value(sound);
        options.pc_palette = palette != "terminal";
        if (!pause_ms.empty()) options.pause_ms = *pause_value(pause_ms);
        if (!attract_pace.empty()) options.attract_pace = *factor_value(attract_pace);
        if (!kiosk_idle.empty()) options.kiosk_idle_s = *kiosk_idle_value(kiosk_idle);
        if (!web_menu.empty()) options.web_menu = page_device_value(web_menu);
        if (!volume.empty()) options.volume = *volume_value(volume);
        if (!faults.empty()) options.disk_faults = parse_disk_faults(faults);
        std::string script = keys_file.empty() ? keys : read_key_file(keys_file);
        try {
            options.keys = parse_key_script(script);
        } catch (const KeyScriptError& e) {
            throw CLI::ValidationError(keys_file.empty() ? "--keys" : "--keys-file", e.what());
        }
    } catch (const CLI::Error& e) {
        // --help and --version end with status 0 and print to out; the rest are usage errors.
        if (e.get_exit_code() == 0) {
            app.exit(e, out, out);
            return {std::nullopt, 0};
        }
        complain(err, std::string(e.what()) + " (see --help)");
        return {std::nullopt, 2};
    }
    return {options, 0};
}

}  // namespace kavron
