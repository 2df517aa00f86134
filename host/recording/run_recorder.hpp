#pragma once
// Records what a run shows and the keys it is given, as a front end between the runtime and
// the run's own front end, to which it passes every call: a picture at each key wait
// (--screenshots), a picture of the last screen (--screenshot), a terminal cast of the
// whole run (--record), a video with the run's sound (--video) and an animated GIF
// (--animation). The files are opened when the recorder is made, so that a path that
// cannot be written stops the run before it starts; a picture at a key wait that cannot be
// written ends the run there (EndReason::write_error), reported at the close. Script thread
// only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/recording/cast_file.hpp"
#include "host/recording/motion_recorder.hpp"
#include "host/recording/png_picture.hpp"
#include "host/recording/screen_encoder.hpp"
#include "host/recording/video_format.hpp"
#include "pc/clock.hpp"
#include "pc/frontend.hpp"

namespace kavron {

struct RecordingPaths {
    std::string cast_file{};                        // --record
    std::string screenshot_file{};                  // --screenshot
    std::string screenshots_dir{};                  // --screenshots
    std::string title{};                            // the cast's title: what is recorded
    std::string video_file{};                       // --video: .mp4 or .webm
    VideoSize video_size{};                         // --video-size
    double video_sound_peak = 0;                    // the video's sound (peak_for_volume)
    std::string animation_file{};                   // --animation
    std::optional<std::int64_t> motion_limit_us{};  // --video-limit: the video and the GIF stop then
};

// Waits that take real time are cut into pieces of at most this while a video or a GIF is
// made, so that their frames are made as the clock passes them rather than all at once after
// a long wait.
inline constexpr std::int64_t motion_piece_us = 200'000;

// The picture of the n-th key wait (from 1) in a directory: wait-001.png, wait-002.png, ...
std::filesystem::path wait_picture_path(const std::filesystem::path& dir, int n);

class RunRecorder : public FrontEnd {
public:
    // Opens the files: the cast (its frames made by encoder, needed with a cast path) and
    // the end picture are created, the pictures' directory is made when missing and emptied
    // of the wait pictures of an earlier run. Throws std::runtime_error naming the path
    // and the reason.
    RunRecorder(const RecordingPaths& paths, std::unique_ptr<ScreenEncoder> encoder);

    // The run's own front end and the clock the cast's times are on; before any other call.
    void attach(FrontEnd& inner, const Clock& clock);
    // The run has ended: the last screen goes into the cast and the end picture, and the
    // files are completed. Why each file that could not be written was not (none: all were).
    std::vector<std::string> close(const Display& display);

    void present(const Display& display) override;
    void collect(Keyboard& keyboard) override;
    void on_empty(Keyboard& keyboard) override;
    void on_key_wait(const Display& display, const KeyWant& want) override;
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void idle_for_sound(Keyboard& keyboard, std::optional<std::int64_t> until_us) override;
    void watch(Keyboard& keyboard, std::int64_t until_us) override;
    void idle_for_key(Keyboard& keyboard, std::int64_t until_us) override;
    bool take_presence() override { return inner_ != nullptr && inner_->take_presence(); }
    void on_show_started(std::int16_t selector) override {
        if (inner_ != nullptr) inner_->on_show_started(selector);
    }
    void show_hint(std::string_view line) override {
        if (inner_ != nullptr) inner_->show_hint(line);
    }
    void finish() override;

    // Key waits so far.
    int key_waits() const { return key_waits_; }
    // The video's copy of the sound (null: no video), to be given every entry.
    SoundRecorder* sound() { return video_.get(); }

private:
    // Runs a call of the inner front end and records the keys it put into the keyboard.
    template <typename Call>
    void watching_keys(Keyboard& keyboard, Call&& call);
    // A wait of the inner front end that a key or the time until_us ends (watch() or
    // idle_for_key()); a moving picture's in pieces, so that its frames come as time passes.
    void until_key_or(Keyboard& keyboard, std::int64_t until_us, void (FrontEnd::*wait)(Keyboard&, std::int64_t));
    // Writes the cast's lines held, before a wait that takes real time (or any key wait), so
    // that a kill meanwhile loses none.
    void flush_before_wait(bool key_wait = false);
    // Records the display as the cast's next frame, when it changed.
    void frame(const Display& display);
    // Keeps the first failure to report it at the end (the run goes on without it).
    void failed(const std::string& why);
    // The moving pictures take the time passed (their frames up to now).
    void advance_motion();
    // True while waits are to be cut into pieces (moving pictures on real time).
    bool in_pieces() const { return (video_ || animation_) && inner_->real_time(); }

    std::unique_ptr<ScreenEncoder> encoder_;
    std::unique_ptr<CastFile> cast_;
    std::unique_ptr<PictureFile> end_picture_;
    std::filesystem::path pictures_dir_;  // empty: no pictures at the waits
    std::unique_ptr<MotionRecorder> video_;
    std::unique_ptr<MotionRecorder> animation_;
    FrontEnd* inner_ = nullptr;
    const Clock* clock_ = nullptr;
    int key_waits_ = 0;
    std::string failure_;  // the first failure during the run
};

}  // namespace kavron
