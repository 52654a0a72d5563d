// The mixer: the machine's music, the buzzer's square tone, volume and mute.
#include "host/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/vgm.h"

namespace pc98::host {
namespace {

constexpr int kRate = 44100;

// `seconds` of interleaved stereo, in callback-sized pieces as a device would ask.
std::vector<int16_t> render(Mixer& m, double seconds) {
    // The frame count is cut to a whole number before it is doubled, so the buffer always holds
    // complete left and right pairs.
    std::vector<int16_t> out(2 * static_cast<size_t>(seconds * m.sample_rate()));
    // One piece is 512 frames, or 1024 values. A second at 44100 Hz makes 86 full pieces and a
    // last one of 68 frames, which the min keeps inside the buffer.
    for (size_t at = 0; at < out.size(); at += 2 * 512)
        m.render(std::span(out).subspan(at, std::min<size_t>(2 * 512, out.size() - at)));
    return out;
}

int peak(std::span<const int16_t> s) {
    int p = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in int16_t.
    for (int16_t v : s) p = std::max(p, std::abs(int{v}));
    return p;
}

// Sign changes of the left channel per second.
double crossings_per_second(std::span<const int16_t> s, int rate) {
    int n = 0;
    // Even indices are the left channel. Zero counts as positive, so pure silence has no
    // crossings.
    for (size_t i = 2; i < s.size(); i += 2) n += (s[i] >= 0) != (s[i - 2] >= 0);
    return n * static_cast<double>(rate) / static_cast<double>(s.size() / 2);
}

TEST(Mixer, SilentWithNothingToPlay) {
    Mixer m(kRate);
    EXPECT_EQ(peak(render(m, 0.1)), 0);
    // A player that is attached but was never given a tune must add nothing either.
    MusicPlayer idle;
    m.set_music(&idle);
    EXPECT_EQ(peak(render(m, 0.1)), 0);
}

TEST(Mixer, LoopedTuneStaysAtFullLevelLongAfterItsLoops) {
    MusicPlayer music;
    ASSERT_TRUE(music.play(test::psg_tone_vgm(0.25, true)));
    Mixer m(kRate);
    m.set_music(&music);
    const int first = peak(render(m, 0.2));
    EXPECT_GT(first, 1000);
    // The samples are thrown away; the call is there to move the player on by 20 seconds.
    render(m, 20.0);
    // A player that fades out after a few passes would be quieter by now.
    const auto late = render(m, 0.5);
    // Multiplied before dividing, as 85 / 100 alone would be 0 in integers.
    EXPECT_GE(peak(late), first * 85 / 100);
    // A tone crosses zero twice a period, so 880 crossings mean 440 Hz.
    EXPECT_NEAR(crossings_per_second(late, kRate), 880, 40);
}

TEST(Mixer, TuneWithoutLoopEndsInSilence) {
    MusicPlayer music;
    ASSERT_TRUE(music.play(test::psg_tone_vgm(0.25, false)));
    Mixer m(kRate);
    m.set_music(&music);
    const auto s = render(m, 1.0);
    // The spans count values, not frames: the first 8820 are 0.1 s of stereo and the last 22050
    // are 0.25 s.
    EXPECT_GT(peak(std::span(s).first(kRate / 5)), 1000);
    EXPECT_EQ(peak(std::span(s).last(kRate / 2)), 0);
}

TEST(Mixer, DetachedMusicIsNoLongerPlayed) {
    MusicPlayer music;
    ASSERT_TRUE(music.play(test::psg_tone_vgm(0.25, true)));
    Mixer m(kRate);
    m.set_music(&music);
    EXPECT_GT(peak(render(m, 0.1)), 0);
    m.set_music(nullptr);
    EXPECT_EQ(peak(render(m, 0.1)), 0);
}

TEST(Mixer, BuzzerIsASquareOfAbout2kHzAtEitherRate) {
    for (int rate : {44100, 48000}) {
        Mixer m(rate);
        m.set_buzzer(true);
        const auto s = render(m, 1.0);
        // Two crossings for each period of the square.
        EXPECT_NEAR(crossings_per_second(s, rate), 2.0 * kBuzzerHz, 40) << rate;
        EXPECT_GT(peak(s), 1000);
        m.set_buzzer(false);
        EXPECT_EQ(peak(render(m, 0.1)), 0) << rate;
    }
}

TEST(Mixer, VolumeScalesAndMuteSilencesMusicAndBuzzer) {
    MusicPlayer music;
    Mixer m(kRate);
    m.set_music(&music);
    m.set_buzzer(true);
    // No tune has been started yet, so this is the level of the buzzer alone at the initial
    // volume.
    const int full = peak(render(m, 0.1));
    m.set_volume(50);
    // The margin of 1 allows for rounding when the peak is odd.
    EXPECT_NEAR(peak(render(m, 0.1)), full / 2, 1);
    ASSERT_TRUE(music.play(test::psg_tone_vgm(0.25, true)));
    m.set_muted(true);
    EXPECT_EQ(peak(render(m, 0.2)), 0);
    m.set_muted(false);
    EXPECT_EQ(m.volume(), 50) << "unmuting restores the volume";
    // Half of full is what the buzzer alone reaches at volume 50, so a higher peak shows that the
    // music is added to it.
    EXPECT_GT(peak(render(m, 0.2)), full / 2) << "music and buzzer together";
    // A volume above the range is held at 100.
    m.set_volume(250);
    EXPECT_EQ(m.volume(), 100);
}

}  // namespace
}  // namespace pc98::host
