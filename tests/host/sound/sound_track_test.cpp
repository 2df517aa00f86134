// The samples of the sound track: the same whatever pieces they are rendered in, and a stop
// cutting an entry that has begun to sound.

#include <gtest/gtest.h>

#include <vector>

#include "host/sound/sound_track.hpp"
#include "host/sound/timeline.hpp"

namespace kavron {
namespace {

// A tone, a gap, two tones back to back: 0.3 s of sound.
void queue_tunes(SoundTrack& track) {
    track.record({450, 64}, 0);
    track.record({800, 40}, 150'000);
    track.record({1047, 30}, 150'000);
}

std::vector<std::int16_t> render_in_pieces(SoundTrack& track, std::int64_t until, std::int64_t piece) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(until));
    std::int64_t done = 0;
    while (done < until) done += track.render(until, out.data() + done, piece);
    EXPECT_EQ(track.rendered(), until);
    return out;
}

TEST(SoundTrack, PiecesOfAnySizeGiveTheSameSamples) {
    const std::int64_t until = sample_at_us(300'000);
    SoundTrack whole(0.25);
    queue_tunes(whole);
    const std::vector<std::int16_t> expected = render_in_pieces(whole, until, until);
    for (std::int64_t piece : {1, 7, 1600, 4096}) {
        SoundTrack track(0.25);
        queue_tunes(track);
        EXPECT_EQ(render_in_pieces(track, until, piece), expected) << "pieces of " << piece;
    }
}

// The video renders up to the present while a tone sounds; a stop then cuts the rest of it.
TEST(SoundTrack, AStopCutsAToneThatHasBegun) {
    SoundTrack track(0.25);
    track.record({450, 200}, 0);  // 0.34 s
    std::vector<std::int16_t> out(static_cast<std::size_t>(sample_at_us(500'000)));
    const std::int64_t sounded = track.render(sample_at_us(100'000), out.data(), 1 << 20);
    track.stop(150'000);
    const std::int64_t cut = sample_at_us(150'000);
    track.render(static_cast<std::int64_t>(out.size()), out.data() + sounded, 1 << 20);
    auto loud = [&](std::int64_t from, std::int64_t to) {
        int peak = 0;
        for (std::int64_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{out[static_cast<std::size_t>(i)]}));
        return peak;
    };
    EXPECT_GT(loud(0, sounded), 4000);
    EXPECT_GT(loud(sounded, cut), 4000) << "the tone sounds on up to the stop";
    EXPECT_EQ(loud(cut, static_cast<std::int64_t>(out.size())), 0) << "and not after it";
    EXPECT_EQ(track.end(), cut);
}

}  // namespace
}  // namespace kavron
