// Videos and GIFs of whole runs by the real executable, read back by ffprobe, ffmpeg and
// giflib: their streams, the picture at every key wait of every show against that wait's
// --screenshots picture, the sound against the WAV file of the same run, and the GIF's
// frames and delays.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "frame/show_table.hpp"
#include "host/sound/square_synth.hpp"
#include "pc/display.hpp"
#include "tests/support/png.hpp"
#include "tests/support/process.hpp"
#include "tests/support/pty_terminal.hpp"
#include "tests/support/video_checks.hpp"
#include "tests/support/viewer_script.hpp"
#include "tests/support/wav.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::read_lines;
using testing::run_demo;
using testing::ScratchDir;

constexpr double frame_s = 1.0 / 30;

// The program time of the run's end, from its trace, in seconds.
double run_length_s(const std::string& trace) {
    const std::vector<std::string> lines = read_lines(trace);
    if (lines.empty()) return -1;
    const nlohmann::json end = nlohmann::json::parse(lines.back(), nullptr, false);
    return end.is_discarded() || end.value("event", "") != "end" ? -1 : end.value("t", -1.0) / 1000;
}

// A key script pressing each key at its time (ms): "@4000:a @8000:a".
std::string timed_keys(const std::vector<std::pair<std::int64_t, std::string>>& keys) {
    std::string script;
    for (const auto& [at_ms, key] : keys) script += (script.empty() ? "@" : " @") + std::to_string(at_ms) + ":" + key;
    return script;
}

// A time shortly before a key, in the visible phase of the blink: the screen of the wait
// the key answers, its blinking text shown, as the --screenshots picture has it.
double before_key_s(std::int64_t key_ms) {
    std::int64_t t = key_ms * 1000 - 150'000;
    if (blink_hidden_at(t)) t = (t / blink_half_period_us) * blink_half_period_us - blink_half_period_us / 2;
    return static_cast<double>(t) / 1e6;
}

// The types of an MP4 file's top-level boxes, in order.
std::vector<std::string> top_level_boxes(const std::string& bytes) {
    std::vector<std::string> types;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        std::uint64_t size = 0;
        for (std::size_t i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        types.push_back(bytes.substr(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (std::size_t i = 8; i < 16; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        if (size < 8) break;
        at += size;
    }
    return types;
}

// --- Streams -------------------------------------------------------------------------

struct StreamCase {
    std::string name;
    std::string demo;
    std::string keys;
    std::string file;  // the video's name: its ending picks the format
    std::string size;  // --video-size, "" for the default
    int width, height;
    std::string video_codec, audio_codec;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class VideoStreams : public ::testing::TestWithParam<StreamCase> {};

// What players, editors and video sites look at: the codecs, yuv420p, square pixels shown
// 4:3, 30 frames a second, the run's length within a frame, the sound at 48000 Hz mono.
TEST_P(VideoStreams, AreWhatEveryPlayerTakes) {
    const StreamCase& c = GetParam();
    ScratchDir dir;
    std::vector<std::string> arguments = {
        "--headless",        "--demo",  c.demo,        "--keys",  c.keys,          "--drive-a",
        dir.path().string(), "--trace", dir.file("t"), "--video", dir.file(c.file)};
    if (!c.size.empty()) arguments.insert(arguments.end(), {"--video-size", c.size});
    const auto result = run_demo(arguments);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const testing::VideoProbe probe = testing::probe_video(dir.file(c.file));
    ASSERT_EQ(probe.error, "");
    EXPECT_EQ(probe.video_codec, c.video_codec);
    EXPECT_EQ(probe.pixel_format, "yuv420p");
    EXPECT_EQ(probe.width, c.width);
    EXPECT_EQ(probe.height, c.height);
    EXPECT_EQ(probe.sample_aspect, "1:1");
    EXPECT_EQ(probe.display_aspect, "4:3");
    EXPECT_EQ(probe.frame_rate, "30/1");
    EXPECT_EQ(probe.colour_space, "bt709");
    EXPECT_EQ(probe.audio_codec, c.audio_codec);
    EXPECT_EQ(probe.sample_rate, 48000);
    EXPECT_EQ(probe.channels, 1);
    const double length_s = run_length_s(dir.file("t"));
    ASSERT_GT(length_s, 1);
    EXPECT_NEAR(probe.duration_s, length_s, frame_s + 0.001) << "the run lasted " << length_s << " s";
    EXPECT_EQ(testing::decoding_problem(dir.file(c.file)), "");
    if (c.video_codec == "h264") {
        // The index (moov) before the frames (mdat): a player starts before the file is all there.
        const std::vector<std::string> boxes = top_level_boxes(read_file(dir.file(c.file)));
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov"),
                   mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        EXPECT_TRUE(moov != boxes.end() && mdat != boxes.end() && moov < mdat) << "faststart";
    }
    // Only the video is left: no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Formats, VideoStreams,
    ::testing::Values(
        StreamCase{"Mp4AtTheDefaultSize", "mail", "@2000:a @4000:a @9000:ENTER", "mail.mp4", "", 1440, 1080,
                   "h264", "aac"},
        StreamCase{"WebmAt960x720", "mail", "@2000:a @4000:a @9000:ENTER", "mail.webm", "960x720", 960, 720,
                   "vp9", "opus"},
        StreamCase{"Mp4At2880x2160InCapitals", "docs", "@1500:ENTER", "docs.MP4", "2880x2160", 2880, 2160,
                   "h264", "aac"}),
    [](const auto& param_info) { return param_info.param.name; });
// clang-format on

// --- The picture at every key wait ---------------------------------------------------------

struct ShowCase {
    std::string name;
    std::string demo;
    std::size_t waits;  // key waits the viewer's presses answer; the rest answer other looks
};

void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.name; }

// A show walked by the viewer's presses of the show table, each 2 s after the screen it
// answers began to wait. A run of the presses so far stops at the next wait (status 3):
// its end is when that wait began, and its dump is the wait's screen.
struct WalkedShow {
    std::vector<std::pair<std::int64_t, std::string>> keys;
    std::vector<std::string> dumps;  // of each key wait
};

WalkedShow walk(const ShowCase& c, const ScratchDir& dir) {
    const std::span<const ViewerPress> presses = show_named(c.demo)->presses;
    WalkedShow show;
    for (std::size_t n = 0; n < presses.size(); ++n) {
        const auto stopped =
            run_demo({"--headless", "--demo", c.demo, "--keys", timed_keys(show.keys), "--drive-a", dir.path().string(),
                      "--trace", dir.file("walk.t"), "--dump", dir.file("walk.bin")});
        EXPECT_EQ(stopped.exit_status, 3) << stopped.err;
        if (n < c.waits) show.dumps.push_back(read_file(dir.file("walk.bin")));
        const auto began_ms = static_cast<std::int64_t>(std::llround(run_length_s(dir.file("walk.t")) * 1000));
        show.keys.emplace_back(began_ms + 2000, testing::viewer_token(presses[n].key));
    }
    return show;
}

// Every key wait of every show: the wait's --screenshots picture and its screen as 4000
// bytes against the video's frame and the GIF's picture just before the key that ends it.
class KeyWaitsOfAShow : public ::testing::TestWithParam<ShowCase> {};

TEST_P(KeyWaitsOfAShow, VideoFramesAndGifPicturesAreTheScreenshots) {
    const ShowCase& c = GetParam();
    constexpr int width = 1440, height = 1080;
    ScratchDir dir;
    const WalkedShow show = walk(c, dir);
    const auto result = run_demo({"--headless", "--demo", c.demo, "--keys", timed_keys(show.keys), "--drive-a",
                                  dir.path().string(), "--trace", dir.file("t"), "--video", dir.file("v.mp4"),
                                  "--animation", dir.file("a.gif"), "--screenshots", dir.file("waits")});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const double length_s = run_length_s(dir.file("t"));
    const testing::GifFrames gif = testing::read_gif(dir.file("a.gif"));
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, 720);
    EXPECT_EQ(gif.height, 400);
    EXPECT_TRUE(gif.loops);
    int delays_cs = 0;
    for (int d : gif.delays_cs) {
        EXPECT_GE(d, 2) << "a browser would show a shorter delay as 1/10 s";
        delays_cs += d;
    }
    EXPECT_NEAR(delays_cs / 100.0, length_s, 0.02) << "the GIF lasts as long as the run";
    EXPECT_NEAR(testing::probe_video(dir.file("v.mp4")).duration_s, length_s, frame_s + 0.001);

    for (std::size_t n = 1; n <= c.waits; ++n) {
        SCOPED_TRACE("key wait " + std::to_string(n));
        char name[32];
        std::snprintf(name, sizeof name, "waits/wait-%03zu.png", n);
        const testing::DecodedPng picture = testing::decode_png(read_file(dir.file(name)));
        ASSERT_TRUE(picture.ok) << picture.error;
        const double at_s = before_key_s(show.keys[n - 1].first);
        const std::vector<std::uint8_t> frame = testing::video_frame(dir.file("v.mp4"), at_s, width, height);
        ASSERT_FALSE(frame.empty()) << "no frame at " << at_s << " s";
        const testing::ColourCheck colours = testing::compare_colours(frame, width, height, picture.rgb);
        EXPECT_GT(colours.checked, 100000);
        EXPECT_EQ(colours.wrong, 0) << "of " << colours.checked << " pixels; first " << colours.first_wrong;
        const std::vector<std::string> unread = testing::cells_differing(frame, width, height, show.dumps[n - 1]);
        EXPECT_TRUE(unread.empty()) << unread.size() << " cells read wrong, first at " << unread.front();

        const std::vector<std::uint8_t>* shown = gif.at(at_s);
        ASSERT_NE(shown, nullptr) << "the GIF has ended by " << at_s << " s";
        EXPECT_TRUE(*shown == picture.rgb) << "the GIF's picture at " << at_s << " s is not the screenshot";
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, KeyWaitsOfAShow,
                         ::testing::Values(ShowCase{"Documentation", "docs", 1}, ShowCase{"Install", "install", 2},
                                           ShowCase{"Mail", "mail", 3}, ShowCase{"FileUtility", "fileutil", 12}),
                         [](const auto& param_info) { return param_info.param.name; });

// The mail's letter, delivered, blinks: hidden in the video in the blink's off phase as on a
// terminal with --soft-blink, and shown in its on phase.
TEST(Video, BlinkingTextBlinks) {
    ScratchDir dir;
    const auto result = run_demo({"--headless", "--demo", "mail", "--keys", "@3000:a @6000:a @14000:ENTER", "--drive-a",
                                  dir.path().string(), "--video", dir.file("v.mp4"), "--dump", dir.file("s.bin")});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string dump = read_file(dir.file("s.bin"));
    int blinking = 0;
    for (std::size_t i = 1; i < dump.size(); i += 2) blinking += (static_cast<unsigned char>(dump[i]) & 0x80) != 0;
    ASSERT_GT(blinking, 0) << "the delivered screen has no blinking text";
    // The middle of the blink's last on phase before 13 s, and of the off phase after it.
    const std::int64_t phase = 13'000'000 / blink_half_period_us / 2 * 2;
    const double on_s = (phase * blink_half_period_us + blink_half_period_us / 2.0) / 1e6;
    const double off_s = on_s + static_cast<double>(blink_half_period_us) / 1e6;
    const auto on = testing::video_frame(dir.file("v.mp4"), on_s, 1440, 1080);
    const auto off = testing::video_frame(dir.file("v.mp4"), off_s, 1440, 1080);
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(off.empty());
    EXPECT_EQ(testing::cells_differing(on, 1440, 1080, dump, testing::Blink::shown), std::vector<std::string>{});
    EXPECT_EQ(testing::cells_differing(off, 1440, 1080, dump, testing::Blink::hidden), std::vector<std::string>{});
}

// --- The sound ------------------------------------------------------------------------------

// The magnitude of a stretch of samples, Hann-windowed, at a frequency (Goertzel's sum).
double magnitude_at(const std::vector<double>& windowed, double hz) {
    const double k = 2 * std::cos(2 * M_PI * hz / 48000);
    double s1 = 0, s2 = 0;
    for (double x : windowed) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2);
}

// The frequency of the largest peak of a stretch's spectrum, from 100 Hz to 6 kHz, to 1 Hz.
double spectral_peak_hz(const std::vector<std::int16_t>& s, std::int64_t from, std::int64_t to) {
    std::vector<double> windowed;
    const double n = static_cast<double>(to - from);
    for (std::int64_t i = from; i < to; ++i)
        windowed.push_back(s[static_cast<std::size_t>(i)] * (0.5 - 0.5 * std::cos(2 * M_PI * (i - from) / n)));
    double best_hz = 0, best = -1;
    for (int hz = 100; hz <= 6000; hz += 4)
        if (double m = magnitude_at(windowed, hz); m > best) best = m, best_hz = hz;
    const double fine_from_hz = best_hz - 4;
    for (int step = 0; fine_from_hz + step * 0.5 <= best_hz + 4; ++step) {
        const double hz = fine_from_hz + step * 0.5;
        if (double m = magnitude_at(windowed, hz); m > best) best = m, best_hz = hz;
    }
    return best_hz;
}

class VideoSound : public ::testing::TestWithParam<std::string> {};

// The Install show's two tunes, decoded from the video, against the WAV file of the same
// run: each tone starts within 1 ms of the WAV's, has its pitch as the spectrum's peak, and
// where the WAV is silent, so is the video.
TEST_P(VideoSound, IsTheWavFilesSound) {
    ScratchDir dir;
    const std::string video = dir.file("v." + GetParam());
    const auto result =
        run_demo({"--headless", "--demo", "install", "--keys", "@1000:a @2000:a @14000:SPACE", "--drive-a",
                  dir.path().string(), "--wav", dir.file("w.wav"), "--video", video, "--video-size", "960x720"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const testing::Wav wav = testing::read_wav(dir.file("w.wav"));
    const std::vector<std::int16_t> sound = testing::video_sound(video);
    const std::vector<testing::Burst> tones = testing::find_bursts(wav.samples);
    ASSERT_EQ(tones.size(), 17u);  // the first tune's six notes, the second's eleven
    ASSERT_GE(sound.size(), wav.samples.size());
    constexpr std::int64_t ms = 48;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const testing::Burst& tone = tones[i];
        SCOPED_TRACE("tone " + std::to_string(i) + " at sample " + std::to_string(tone.start));
        // The onset: the first sample at a third of the tone's level.
        const int level = testing::peak_of(wav.samples, tone) / 3;
        std::int64_t onset = std::max<std::int64_t>(0, tone.start - 20 * ms);
        while (onset < tone.end && std::abs(int{sound[static_cast<std::size_t>(onset)]}) < level) ++onset;
        EXPECT_LE(std::abs(onset - tone.start), ms) << "the video's tone starts at " << onset;
        const double wav_hz = testing::crossing_frequency_hz(wav.samples, tone, wav.rate_hz);
        const double video_hz = spectral_peak_hz(sound, tone.start + 5 * ms, tone.end - 5 * ms);
        EXPECT_NEAR(video_hz, wav_hz, std::max(3.0, wav_hz * 0.01));
        // The silence after it, away from the tones' edges.
        const std::int64_t quiet_from = tone.end + 30 * ms;
        const std::int64_t quiet_to = (i + 1 < tones.size() ? tones[i + 1].start : tone.end + 200 * ms) - 30 * ms;
        int loudest = 0;
        for (std::int64_t j = quiet_from; j < quiet_to && j < static_cast<std::int64_t>(sound.size()); ++j)
            loudest = std::max(loudest, std::abs(int{sound[static_cast<std::size_t>(j)]}));
        EXPECT_LT(loudest, 100) << "between samples " << quiet_from << " and " << quiet_to;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoSound, ::testing::Values("mp4", "webm"),
                         [](const auto& param_info) { return param_info.param; });

// --- The GIF --------------------------------------------------------------------------------

// The same run gives the same bytes. After the first, each image is the rectangle of what
// changed: through the Install animation a small part of the screen.
TEST(Animation, TheSameRunGivesTheSameBytesOfDifferences) {
    ScratchDir dir;
    for (const char* name : {"1.gif", "2.gif"}) {
        const auto result = run_demo({"--headless", "--demo", "install", "--keys", "a a @5000:SPACE", "--drive-a",
                                      dir.path().string(), "--animation", dir.file(name)});
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }
    const std::string first = read_file(dir.file("1.gif"));
    EXPECT_GT(first.size(), 1000u);
    EXPECT_TRUE(first == read_file(dir.file("2.gif")));
    const testing::GifFrames gif = testing::read_gif(dir.file("1.gif"));
    ASSERT_EQ(gif.error, "");
    ASSERT_GT(gif.areas.size(), 100u);
    EXPECT_EQ(gif.areas[0], 720 * 400);
    long changed = 0;
    for (std::size_t i = 1; i < gif.areas.size(); ++i) changed += gif.areas[i];
    EXPECT_LT(changed / static_cast<long>(gif.areas.size() - 1), 720 * 400 / 20) << "pixels an image, on average";
}

// In attract mode a headless run taken over at the end of round N records N rounds that loop:
// each prompt of a round looks as it does in the next. (Left out: the Install animation,
// which the frames catch at other steps when a round is not a whole number of them, and the
// screens that blink, whose phase runs on from the run's start, not from the round's.)
TEST(Animation, RoundsOfAttractModeLoop) {
    ScratchDir dir;
    const std::vector<std::string> quick = {"--headless", "--attract", "--attract-pace",
                                            "0.25",       "--drive-a", dir.path().string()};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), quick.begin(), quick.end());
        return more;
    };
    ASSERT_EQ(run_demo(with({"--keys", "@400000:x", "--trace", dir.file("probe.t")})).exit_status, 3);
    std::int64_t round_ms = 0;
    std::vector<double> prompts_s;  // just before each press of the first round
    for (const std::string& line : read_lines(dir.file("probe.t"))) {
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (round_ms == 0 && event.value("event", "") == "attract" && event.value("round", 0) == 2)
            round_ms = std::llround(event.value("t", 0.0));
        const std::string prompt = event.value("prompt", "");
        if (round_ms == 0 && event.value("event", "") == "viewer" && prompt != "transfer animation" &&
            prompt != "delivered" && prompt != "finished")
            prompts_s.push_back(event.value("t", 0.0) / 1000 - 0.3);
    }
    ASSERT_GT(round_ms, 30000) << "no second round";
    ASSERT_GE(prompts_s.size(), 15u);
    const auto result = run_demo(with({"--keys", "@" + std::to_string(2 * round_ms) + ":x", "--trace", dir.file("t"),
                                       "--animation", dir.file("a.gif")}));
    ASSERT_EQ(result.exit_status, 3) << result.err;
    EXPECT_NEAR(run_length_s(dir.file("t")), 2 * round_ms / 1000.0, 0.001);
    const testing::GifFrames gif = testing::read_gif(dir.file("a.gif"));
    ASSERT_EQ(gif.error, "");
    int delays_cs = 0;
    for (int d : gif.delays_cs) delays_cs += d;
    EXPECT_NEAR(delays_cs * 10, 2 * round_ms, 20);
    for (double at_s : prompts_s) {
        const auto* first = gif.at(at_s);
        const auto* second = gif.at(at_s + round_ms / 1000.0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(*first == *second) << "at " << at_s << " s into a round";
    }
}

// On a terminal the video takes real time: a key wait lasts as long as the viewer took, here
// two seconds of the documentation page, which every frame of it shows.
TEST(Video, ALiveRunTakesRealTime) {
    ScratchDir dir;
    testing::PtyTerminal t(25, 80);
    t.start({KAVRON_DEMO_EXE, "--demo", "docs", "--drive-a", dir.path().string(), "--video", dir.file("v.mp4"),
             "--screenshot", dir.file("end.png"), "--dump", dir.file("s.bin")},
            {"TERM=xterm-256color", "LANG=C.UTF-8"});
    ASSERT_TRUE(t.wait_for_text("manual")) << t.row_text(0);
    const auto shown = std::chrono::steady_clock::now();
    t.pump(2000);
    t.send("\r");
    ASSERT_EQ(t.wait_exit(), 0);
    const double waited_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    const double length_s = testing::probe_video(dir.file("v.mp4")).duration_s;
    EXPECT_GE(length_s, 2.0);
    EXPECT_LE(length_s, waited_s + 1.0) << "the run lasted about " << waited_s << " s from the page on";
    const testing::DecodedPng picture = testing::decode_png(read_file(dir.file("end.png")));
    ASSERT_TRUE(picture.ok);
    for (double at_s : {length_s - 1.9, length_s - 0.1}) {
        const auto frame = testing::video_frame(dir.file("v.mp4"), at_s, 1440, 1080);
        ASSERT_FALSE(frame.empty()) << at_s;
        EXPECT_EQ(testing::compare_colours(frame, 1440, 1080, picture.rgb).wrong, 0) << "at " << at_s << " s";
        EXPECT_EQ(testing::cells_differing(frame, 1440, 1080, read_file(dir.file("s.bin"))), std::vector<std::string>{})
            << "at " << at_s << " s";
    }
}

// --video-limit stops the video and the GIF at its time, and the run goes on to its end.
TEST(Video, TheLimitStopsTheVideoAndTheGifAndNotTheRun) {
    ScratchDir dir;
    const auto result = run_demo({"--headless", "--demo", "install", "--keys", "a a @9000:SPACE", "--drive-a",
                                  dir.path().string(), "--trace", dir.file("t"), "--video", dir.file("v.mp4"),
                                  "--video-size", "960x720", "--animation", dir.file("a.gif"), "--video-limit", "2.5"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_GT(run_length_s(dir.file("t")), 9);
    EXPECT_NEAR(testing::probe_video(dir.file("v.mp4")).duration_s, 2.5, frame_s + 0.001);
    const testing::GifFrames gif = testing::read_gif(dir.file("a.gif"));
    ASSERT_EQ(gif.error, "");
    int delays_cs = 0;
    for (int d : gif.delays_cs) delays_cs += d;
    EXPECT_EQ(delays_cs, 250);
}

}  // namespace
}  // namespace kavron
