#include "host/recording/run_recorder.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "host/recording/ffmpeg_library.hpp"
#include "host/recording/gif_file.hpp"
#include "host/recording/gif_library.hpp"
#include "host/recording/key_input.hpp"
#include "host/recording/video_file.hpp"
#include "pc/program_end.hpp"

namespace kavron {

namespace {

// True for the name of a wait picture: "wait-", digits, ".png".
bool wait_picture_name(const std::string& name) {
    constexpr std::string_view prefix = "wait-", suffix = ".png";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// The picture an unfinished temporary file of PictureFile was for, or "".
std::string unfinished_picture(const std::string& name) {
    const std::size_t end = name.find(".png.");
    if (!name.starts_with('.') || end == std::string::npos) return "";
    std::string picture = name.substr(1, end + 3);
    return is_temporary_picture(name, picture) ? picture : "";
}

// Makes the pictures' directory ready: made when missing (not its parents), writable, and
// without the wait pictures an earlier run left (and their unfinished temporary files), so
// that it holds this run's alone. Only regular files are removed: anything else under such
// a name is in the way, named before anything is removed.
void prepare_pictures_dir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const std::string named = "cannot write pictures into " + dir.string() + ": ";
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    if (status.type() == fs::file_type::not_found) {
        if (!fs::create_directory(dir, error)) throw std::runtime_error(named + error.message());
    } else if (error) {
        throw std::runtime_error(named + error.message());
    } else if (status.type() != fs::file_type::directory) {
        throw std::runtime_error(named + "not a directory");
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) throw std::runtime_error(named + std::strerror(errno));
    std::vector<fs::path> old_pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (!wait_picture_name(name) && !wait_picture_name(unfinished_picture(name))) continue;
        const fs::file_type type = entry.symlink_status(error).type();
        if (error) throw std::runtime_error(named + error.message());
        if (type != fs::file_type::regular)
            throw std::runtime_error(named + entry.path().string() + " is in the way (" +
                                     (type == fs::file_type::directory ? "a directory" : "not a regular file") + ")");
        old_pictures.push_back(entry.path());
    }
    if (error) throw std::runtime_error(named + error.message());
    for (const fs::path& picture : old_pictures)
        if (!fs::remove(picture, error) && error) throw std::runtime_error(named + error.message());
}

}  // namespace

std::filesystem::path wait_picture_path(const std::filesystem::path& dir, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "wait-%03d.png", n);
    return dir / name;
}

RunRecorder::RunRecorder(const RecordingPaths& paths, std::unique_ptr<ScreenEncoder> encoder)
    : encoder_(std::move(encoder)) {
    if (!paths.cast_file.empty()) {
        if (!encoder_) throw std::logic_error("a cast needs a screen encoder");
        cast_ =
            std::make_unique<CastFile>(paths.cast_file, screen_columns, screen_rows, encoder_->terminal(), paths.title);
    }
    if (!paths.screenshot_file.empty()) end_picture_ = std::make_unique<PictureFile>(paths.screenshot_file);
    if (!paths.screenshots_dir.empty()) {
        pictures_dir_ = paths.screenshots_dir;
        prepare_pictures_dir(pictures_dir_);
    }
    if (!paths.video_file.empty()) {
        const std::optional<VideoFormat> format = video_format_for(paths.video_file);
        if (!format) throw std::runtime_error("cannot write the video " + paths.video_file + ": not .mp4 or .webm");
        std::string why_not, package;
        std::unique_ptr<const FfmpegLibrary> ff = FfmpegLibrary::load(why_not, package);
        if (!ff)
            throw std::runtime_error("cannot write the video " + paths.video_file + ": " + why_not + " (install " +
                                     package + ")");
        video_ = std::make_unique<MotionRecorder>(
            std::make_unique<VideoFile>(std::move(ff), paths.video_file, *format, paths.video_size),
            MotionSettings{video_rate_hz, paths.motion_limit_us, paths.video_sound_peak});
    }
    if (!paths.animation_file.empty()) {
        std::string why_not;
        std::unique_ptr<const GifLibrary> gif = GifLibrary::load(why_not);
        if (!gif)
            throw std::runtime_error("cannot write the animation " + paths.animation_file + ": " + why_not +
                                     " (install " + gif_library_package + ")");
        animation_ = std::make_unique<MotionRecorder>(std::make_unique<GifFile>(std::move(gif), paths.animation_file),
                                                      MotionSettings{gif_rate_hz, paths.motion_limit_us, {}});
    }
}

void RunRecorder::attach(FrontEnd& inner, const Clock& clock) {
    inner_ = &inner;
    clock_ = &clock;
}

void RunRecorder::failed(const std::string& why) {
    if (failure_.empty()) failure_ = why;
}

void RunRecorder::frame(const Display& display) {
    if (cast_) {
        const std::string_view bytes = encoder_->encode(display);
        cast_->output(clock_->now_us(), bytes, encoder_->frame_id());
    }
    if (video_) video_->show(display, clock_->now_us());
    if (animation_) animation_->show(display, clock_->now_us());
}

void RunRecorder::advance_motion() {
    if (video_) video_->advance(clock_->now_us());
    if (animation_) animation_->advance(clock_->now_us());
}

void RunRecorder::flush_before_wait(bool key_wait) {
    if (cast_ && (key_wait || inner_->real_time())) cast_->flush();
}

template <typename Call>
void RunRecorder::watching_keys(Keyboard& keyboard, Call&& call) {
    const std::size_t before = keyboard.size();
    const bool break_before = keyboard.break_pending();
    auto record_new_keys = [&] {
        const bool new_break = keyboard.break_pending() && !break_before;
        if (!new_break && keyboard.size() == before) return;
        const std::int64_t now_us = clock_->now_us();
        if (new_break) cast_->input(now_us, ctrl_break_input);
        // A front end only adds keys: the new ones are at the end.
        const auto& waiting = keyboard.waiting();
        for (std::size_t i = before; i < waiting.size(); ++i) cast_->input(now_us, key_input_text(waiting[i]));
    };
    try {
        call();
    } catch (const ProgramEnd& end) {
        // The back-to-menu key never enters the keyboard: it ends the run as it is typed,
        // after the keys typed before it.
        if (cast_ && end.reason == EndReason::menu_key) {
            record_new_keys();
            cast_->input(clock_->now_us(), menu_key_input);
        }
        throw;
    }
    if (cast_) record_new_keys();
}

void RunRecorder::present(const Display& display) {
    inner_->present(display);
    frame(display);
}

void RunRecorder::collect(Keyboard& keyboard) {
    watching_keys(keyboard, [&] { inner_->collect(keyboard); });
}

void RunRecorder::on_empty(Keyboard& keyboard) {
    flush_before_wait();
    watching_keys(keyboard, [&] { inner_->on_empty(keyboard); });
    advance_motion();
}

void RunRecorder::on_key_wait(const Display& display, const KeyWant& want) {
    flush_before_wait(true);
    inner_->on_key_wait(display, want);
    ++key_waits_;
    if (pictures_dir_.empty()) return;
    try {
        write_png(display, wait_picture_path(pictures_dir_, key_waits_).string());
    } catch (const std::runtime_error& e) {
        // The first picture that cannot be written ends the run: no later one leaves a gap.
        failed(e.what());
        throw ProgramEnd{EndReason::write_error};
    }
}

void RunRecorder::idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    flush_before_wait();
    if (!in_pieces()) {
        watching_keys(keyboard, [&] { inner_->idle(keyboard, until_us); });
    } else if (!until_us) {
        // A wait for a key: one piece of it, ended by a key as the whole wait would be; the
        // runtime waits again while no key has come.
        const std::int64_t piece_us = clock_->now_us() + motion_piece_us;
        watching_keys(keyboard, [&] { inner_->watch(keyboard, piece_us); });
    } else {
        do {
            const std::int64_t piece_us = std::min(*until_us, clock_->now_us() + motion_piece_us);
            watching_keys(keyboard, [&] { inner_->idle(keyboard, piece_us); });
            advance_motion();
        } while (clock_->now_us() < *until_us);
    }
    advance_motion();
}

void RunRecorder::idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) {
    flush_before_wait();
    watching_keys(keyboard, [&] { inner_->idle_for_sound(keyboard, until_us); });
    advance_motion();
}

void RunRecorder::watch(Keyboard& keyboard, std::int64_t until_us) {
    until_key_or(keyboard, until_us, &FrontEnd::watch);
}

void RunRecorder::idle_for_key(Keyboard& keyboard, std::int64_t until_us) {
    until_key_or(keyboard, until_us, &FrontEnd::idle_for_key);
}

void RunRecorder::until_key_or(Keyboard& keyboard, std::int64_t until_us,
                               void (FrontEnd::*wait)(Keyboard&, std::int64_t)) {
    flush_before_wait();
    if (!in_pieces()) {
        watching_keys(keyboard, [&] { (inner_->*wait)(keyboard, until_us); });
    } else {
        do {
            const std::int64_t piece_us = std::min(until_us, clock_->now_us() + motion_piece_us);
            watching_keys(keyboard, [&] { (inner_->*wait)(keyboard, piece_us); });
            advance_motion();
        } while (clock_->now_us() < until_us && keyboard.empty() && !keyboard.break_pending());
    }
    advance_motion();
}

void RunRecorder::finish() {
    if (inner_ != nullptr) inner_->finish();
}

std::vector<std::string> RunRecorder::close(const Display& display) {
    std::vector<std::string> problems;
    if (!failure_.empty()) problems.push_back(failure_);
    if (clock_ != nullptr) {
        frame(display);
        if (cast_) cast_->output(clock_->now_us(), encoder_->ending());
    }
    if (end_picture_) {
        try {
            end_picture_->write(display);
        } catch (const std::runtime_error& e) {
            problems.push_back(e.what());
        }
        end_picture_.reset();
    }
    if (cast_) {
        std::string why_not;
        if (!cast_->close(why_not)) problems.push_back(why_not);
        cast_.reset();
    }
    for (std::unique_ptr<MotionRecorder>* motion : {&video_, &animation_}) {
        if (!*motion) continue;
        std::string why_not;
        if (clock_ != nullptr && !(*motion)->close(clock_->now_us(), why_not)) problems.push_back(why_not);
        motion->reset();
    }
    return problems;
}

}  // namespace kavron
