// The Install demonstration run by the real executable, headless: the common exit after the
// pass in which the timed key falls, the trace of both tunes, and the WAV file as sox reads
// and measures it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "host/sound/square_synth.hpp"
#include "tests/support/process.hpp"
#include "tests/support/screen_checks.hpp"
#include "tests/support/wav.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::read_lines;
using testing::run_demo;
using testing::ScratchDir;

// What a shell command prints (trailing newline removed).
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

class InstallRun : public ::testing::Test {
protected:
    void SetUp() override {
        result = run_demo({"--headless", "--demo", "install", "--sound", "on", "--keys", "a a @8000:SPACE", "--dump",
                           dir.file("s.bin"), "--trace", dir.file("t.jsonl"), "--wav", dir.file("tunes.wav")});
    }

    ScratchDir dir;
    testing::ProcessResult result;
};

TEST_F(InstallRun, EndsThroughTheCommonExitAfterThePassInWhichTheKeyFalls) {
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    auto lines = read_lines(dir.file("t.jsonl"));
    ASSERT_GE(lines.size(), 2u);
    // 8000 ms falls in the 17th pass of 492 ms.
    EXPECT_EQ(lines[lines.size() - 2], R"({"event":"hand_back","code":0,"name":"PICKR.EXE","length":9,"t":8364.000})");
    EXPECT_EQ(lines.back(), R"({"event":"end","reason":"common_exit","t":8364.000})");
    int sounds = 0;
    for (const auto& line : lines) sounds += line.find(R"("event":"sound")") != std::string::npos;
    EXPECT_EQ(sounds, 39);

    std::string dump = read_file(dir.file("s.bin"));
    ASSERT_EQ(dump.size(), 4000u);
    auto cell = [&](int row, int column) { return testing::dump_cell(dump, row, column); };
    EXPECT_EQ(cell(25, 16), "P\x70");
    EXPECT_EQ(cell(11, 45), "\xC8\x0C") << "the pipe end at 50 after 17 passes";
    EXPECT_EQ(cell(13, 50), "\xBA\x0E");
}

TEST_F(InstallRun, SoxReadsTheTunesAndTheyMeasureRight) {
    if (!have_sox()) GTEST_SKIP() << "sox is not installed";
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string wav = dir.file("tunes.wav");
    EXPECT_EQ(output_of("sox --i -r '" + wav + "'"), "48000");
    EXPECT_EQ(output_of("sox --i -c '" + wav + "'"), "1");
    EXPECT_EQ(output_of("sox --i -b '" + wav + "'"), "16");
    // Both tunes, 3305 units: 272292.6 samples.
    EXPECT_EQ(output_of("sox --i -s '" + wav + "'"), "272293");

    // sox's own decoding of the samples.
    const std::string raw = dir.file("tunes.raw");
    ASSERT_EQ(std::system(("sox '" + wav + "' -t raw -e signed-integer -b 16 -L '" + raw + "'").c_str()), 0);
    std::string bytes = read_file(raw);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    EXPECT_EQ(samples, testing::read_wav(wav).samples);

    const int notes[] = {523,  659,  784, 784, 1568, 1568,  // first tune
                         1319, 1319, 523, 523, 659,  784,  784, 1568, 1568, 1397, 1397};
    auto bursts = testing::find_bursts(samples);
    ASSERT_EQ(bursts.size(), std::size(notes));
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        double tone_hz = 1193180.0 / timer_divisor(notes[i]);
        EXPECT_NEAR(testing::crossing_frequency_hz(samples, bursts[i], 48000), tone_hz, tone_hz * 0.0005) << i;
        EXPECT_NEAR(static_cast<double>(bursts[i].length()), 132 * 2048.0 * 48000 / 1193180, 1.0) << i;
    }
}

}  // namespace
}  // namespace kavron
