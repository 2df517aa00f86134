// The Electronic Mail introduction: the benefit box, the red frame drawn without scrolling,
// the blue feature names, and the two any-key waits.

#include <gtest/gtest.h>

#include "demos/mail/mail.hpp"
#include "tests/support/harness.hpp"

namespace kavron {
namespace {

using testing::end_reason_of;
using testing::Harness;

// Runs the mail demonstration from its first scene until the key script runs out.
EndReason run_mail(Harness& h) {
    return end_reason_of([&] { mail_introduction(h.rt); });
}

TEST(MailIntroduction, BenefitBoxIsBlackOnCyanWithThePromptBelow) {
    Harness h("");
    EXPECT_EQ(run_mail(h), EndReason::script_end);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            bool in_box = r >= 4 && r <= 12 && c >= 24 && c <= 55;
            bool in_prompt = r == 20 && c >= 27 && c <= 51;
            ASSERT_EQ(h.display.attribute(r, c), in_box ? 0x30 : in_prompt ? 0x70 : 0x07) << r << "," << c;
            if (!in_box && !in_prompt) {
                ASSERT_EQ(h.display.character(r, c), ' ');
            }
        }
    EXPECT_EQ(h.display.character(4, 24), 201);
    EXPECT_EQ(h.display.character(4, 55), 187);
    EXPECT_EQ(h.display.character(12, 24), 200);
    EXPECT_EQ(h.display.character(12, 55), 188);
    EXPECT_EQ(h.text_at(5, 25, 30), "       ELECTRONIC MAIL        ");
    EXPECT_EQ(h.text_at(11, 25, 30), "USERS IN AN EASY MANNER.      ");
    EXPECT_EQ(h.text_at(20, 27, 25), "PRESS ANY KEY TO CONTINUE");
}

TEST(MailIntroduction, FrameEndsOnRow23WithoutScrolling) {
    Harness h("F1");  // an extended key passes the first wait
    EXPECT_EQ(run_mail(h), EndReason::script_end);
    EXPECT_EQ(h.display.character(1, 1), 201);
    EXPECT_EQ(h.display.character(1, 80), 187);
    for (int r = 2; r <= 22; ++r) {
        EXPECT_EQ(h.display.character(r, 1), 186) << r;
        EXPECT_EQ(h.display.character(r, 80), 186) << r;
        EXPECT_EQ(h.display.attribute(r, 80), 0x04) << r;
    }
    EXPECT_EQ(h.display.character(23, 1), 200);
    EXPECT_EQ(h.display.character(23, 2), 205);
    EXPECT_EQ(h.display.character(23, 80), 188);
    EXPECT_EQ(h.display.attribute(23, 40), 0x04);
    EXPECT_EQ(h.text_at(24, 1, 80), std::string(80, ' '));
    EXPECT_EQ(h.text_at(25, 1, 80), std::string(80, ' '));
}

TEST(MailIntroduction, DescriptionWithTheFeatureNameInBlue) {
    Harness h("ENTER");
    EXPECT_EQ(run_mail(h), EndReason::script_end);
    EXPECT_EQ(h.text_at(3, 30, 21), "Electronic Mail (XeL)");
    for (auto [row, column] : {std::pair{3, 47}, {5, 10}, {14, 10}}) {
        EXPECT_EQ(h.text_at(row, column, 3), "XeL");
        for (int c = column; c < column + 3; ++c) EXPECT_EQ(h.display.attribute(row, c), 0x01);
        EXPECT_EQ(h.display.attribute(row, column + 3), 0x07);
    }
    EXPECT_EQ(h.text_at(5, 13, 60), " (or electronic mail as it is called) is a utility to allow ");
    EXPECT_EQ(h.text_at(15, 10, 65), "network users to send messages to other terminals (users) in the ");
    EXPECT_EQ(h.text_at(21, 27, 25), "PRESS ANY KEY TO CONTINUE");
    EXPECT_EQ(h.display.attribute(21, 27), 0x70);
    EXPECT_EQ(h.rt.screen().attribute(), 0x07);
}

}  // namespace
}  // namespace kavron
