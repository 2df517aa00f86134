// The mail delivery: the letter's 14 frames, the final screen left at the ENTER wait, and
// the ENTER wait's tones for keys typed early.

#include <gtest/gtest.h>

#include "demos/mail/mail.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/trace_checks.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::Harness;
using testing::HarnessSettings;
using testing::read_lines;
using testing::ScratchDir;

class MailDeliveryRun : public ::testing::Test {
protected:
    // The mail demonstration from its start, both introduction waits taken by "a a".
    EndReason run(const std::string& keys, int sound = 1) {
        h = std::make_unique<Harness>("a a " + keys, HarnessSettings{.trace_path = dir.file("trace")});
        h->answers(static_cast<std::int16_t>(sound));
        return end_reason_of([&] { mail_introduction(h->rt); });
    }
    int tones() const {
        int n = 0;
        for (const auto& line : read_lines(dir.file("trace")))
            n += line.find(R"("event":"sound","hz":450,"units":64)") != std::string::npos;
        return n;
    }

    ScratchDir dir;
    std::unique_ptr<Harness> h;
};

TEST_F(MailDeliveryRun, FinalScreenAtTheEnterWait) {
    EXPECT_EQ(run(""), EndReason::script_end);
    const Display& d = h->display;
    for (int r = 7; r <= 19; ++r)
        for (int c = 24; c <= 55; ++c)
            if (!(r == 15 && c >= 13 && c <= 66)) {
                ASSERT_EQ(d.character(r, c), ' ') << r << "," << c;
            }
    // The slot's lower edge is whole again.
    EXPECT_EQ(d.character(6, 20), 192);
    for (int c = 21; c <= 56; ++c) {
        EXPECT_EQ(d.character(6, c), 196) << c;
        EXPECT_EQ(d.attribute(6, c), 0x07) << c;
    }
    EXPECT_EQ(d.character(6, 57), 217);
    // No green character is left anywhere.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            if (d.character(r, c) != ' ' && d.character(r, c) != 0) {
                ASSERT_NE(d.attribute(r, c) & 0x0F, 0x02) << r << "," << c;
            }
    EXPECT_EQ(h->text_at(11, 10, 4), "Fred");
    EXPECT_EQ(h->text_at(11, 66, 5), "Oscar");
    for (int c : {10, 13, 66, 70}) EXPECT_EQ(d.attribute(11, c), 0x8F) << c;
    EXPECT_EQ(h->text_at(15, 13, 54), "Now Fred and Oscar have your message waiting for them!");
    EXPECT_EQ(d.attribute(15, 13), 0x30);
    EXPECT_EQ(d.attribute(15, 66), 0x30);
    EXPECT_EQ(h->text_at(20, 20, 42), "PRESS <ENTER> TO RETURN TO THE KAVRON MENU");
    EXPECT_EQ(d.attribute(20, 61), 0x70);
    // The page around the letter is untouched.
    EXPECT_EQ(h->text_at(3, 31, 17), "*** MAIL SLOT ***");
    EXPECT_EQ(d.character(9, 5), 218);
    EXPECT_EQ(d.character(13, 74), 217);
    EXPECT_EQ(h->clock.now_us(), 14 * 80 * 1000);  // 14 frames of 80 pause counts
}

TEST_F(MailDeliveryRun, KeysTypedDuringTheAnimationWaitForEnterAndWrongOnesTone) {
    EXPECT_EQ(run("@100:x @200:F1 @300:SPACE @400:ENTER"), EndReason::common_exit);
    EXPECT_EQ(tones(), 3);
    EXPECT_EQ(run("@100:x @200:F1 @300:SPACE @400:ENTER", 0), EndReason::common_exit);
    EXPECT_EQ(tones(), 0);
}

TEST_F(MailDeliveryRun, OnlyEnterAloneEndsTheWait) {
    EXPECT_EQ(run("EXT(13) CTRL+J ENTER"), EndReason::common_exit);
    EXPECT_EQ(tones(), 2);
}

// A headless front end that keeps, at every pause, which rows show the letter.
class FrameRecorder : public HeadlessFrontEnd {
public:
    using HeadlessFrontEnd::HeadlessFrontEnd;
    void idle(Keyboard& keyboard, std::optional<std::int64_t> until_us) override {
        if (until_us) frames.push_back(letter_rows());
        HeadlessFrontEnd::idle(keyboard, until_us);
    }
    void present(const Display& display) override { shown = &display; }
    // First and last row with a green character in the letter's columns.
    std::pair<int, int> letter_rows() const {
        int first = 0, last = 0;
        for (int r = 1; r <= 25; ++r)
            for (int c = 24; c <= 55; ++c)
                if (shown->attribute(r, c) == 0x02 && shown->character(r, c) != ' ') {
                    if (first == 0) first = r;
                    last = r;
                }
        return {first, last};
    }
    std::vector<std::pair<int, int>> frames;
    const Display* shown = nullptr;
};

TEST(MailDeliveryFrames, TheLetterRisesFiveFramesThenSlidesInNine) {
    VirtualClock clock;
    FrameRecorder recorder(parse_key_script("a a"), clock);
    VirtualPlayer player(clock);
    Trace trace;
    Computer computer({clock, recorder, trace, player}, {});
    end_reason_of([&] { mail_introduction(computer.runtime()); });
    std::vector<std::pair<int, int>> expected = {{10, 18}, {9, 17}, {8, 16}, {7, 15}, {6, 14}, {6, 14}, {6, 13},
                                                 {6, 12},  {6, 11}, {6, 10}, {6, 9},  {6, 8},  {6, 7},  {6, 6}};
    EXPECT_EQ(recorder.frames, expected);
}

TEST(MailExecutable, WrongKeyThenEnterEndsThroughTheCommonExitWithOneTone) {
    ScratchDir dir;
    auto result = testing::run_demo({"--headless", "--demo", "mail", "--keys", "a a F1 ENTER", "--trace", dir.file("t"),
                                     "--dump", dir.file("s.bin")});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    auto lines = read_lines(dir.file("t"));
    int sounds = 0;
    for (const auto& line : lines) sounds += line.find(R"("event":"sound")") != std::string::npos;
    EXPECT_EQ(sounds, 1);
    testing::expect_common_exit_at_end(lines);
}

}  // namespace
}  // namespace kavron
