// The mixer: music from VGM files through libgme, the buzzer's square tone, volume and mute.
#include "host/mixer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "vgm.h"

namespace pc98::host {
namespace {

constexpr int kRate = 44100;

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("mixer_test." + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        test::write_file(path("loop.vgm"), test::psg_tone_vgm(0.25, true));
        test::write_file(path("once.vgm"), test::psg_tone_vgm(0.25, false));
        test::write_file(path("junk.o"), {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // `seconds` of interleaved stereo, in callback-sized pieces as a device would ask.
    static std::vector<int16_t> render(Mixer& m, double seconds) {
        std::vector<int16_t> out(2 * static_cast<size_t>(seconds * m.sample_rate()));
        for (size_t at = 0; at < out.size(); at += 2 * 512)
            m.render(std::span(out).subspan(at, std::min<size_t>(2 * 512, out.size() - at)));
        return out;
    }
    static int peak(std::span<const int16_t> s) {
        int p = 0;
        for (int16_t v : s) p = std::max(p, std::abs(int{v}));
        return p;
    }
    // Sign changes of the left channel per second.
    static double crossings_per_second(std::span<const int16_t> s, int rate) {
        int n = 0;
        for (size_t i = 2; i < s.size(); i += 2) n += (s[i] >= 0) != (s[i - 2] >= 0);
        return n * static_cast<double>(rate) / static_cast<double>(s.size() / 2);
    }

    std::filesystem::path dir_;
};

TEST_F(MixerTest, SilentWithNothingToPlay) {
    Mixer m(kRate);
    EXPECT_EQ(peak(render(m, 0.1)), 0);
}

TEST_F(MixerTest, LoopedTunePlaysOnPastItsEnd) {
    Mixer m(kRate);
    ASSERT_TRUE(m.play(path("loop.vgm")));
    const auto s = render(m, 2.0);
    EXPECT_GT(peak(std::span(s).first(kRate / 5)), 1000);
    EXPECT_GT(peak(std::span(s).last(kRate / 2)), 1000) << "the loop point should repeat the tone";
    EXPECT_TRUE(m.music_playing());
}

TEST_F(MixerTest, TuneWithoutLoopPlaysOnceThenEnds) {
    Mixer m(kRate);
    ASSERT_TRUE(m.play(path("once.vgm")));
    const auto s = render(m, 2.0);
    EXPECT_GT(peak(std::span(s).first(kRate / 5)), 1000);
    EXPECT_EQ(peak(std::span(s).last(kRate)), 0);
    EXPECT_FALSE(m.music_playing());
}

TEST_F(MixerTest, StopSilencesAtOnce) {
    Mixer m(kRate);
    ASSERT_TRUE(m.play(path("loop.vgm")));
    render(m, 0.1);
    m.stop();
    EXPECT_EQ(peak(render(m, 0.1)), 0);
    EXPECT_FALSE(m.music_playing());
}

TEST_F(MixerTest, NotMusicIsRefusedWithAReason) {
    Mixer m(kRate);
    ASSERT_TRUE(m.play(path("loop.vgm")));
    std::string error;
    EXPECT_FALSE(m.play(path("junk.o"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(m.music_playing()) << "a failed play replaces the old tune with silence";
    EXPECT_FALSE(m.play(path("missing.o"), &error));
    EXPECT_EQ(peak(render(m, 0.1)), 0);
}

TEST_F(MixerTest, BuzzerIsASquareOfAbout2kHzAtEitherRate) {
    for (int rate : {44100, 48000}) {
        Mixer m(rate);
        m.set_buzzer(true);
        const auto s = render(m, 1.0);
        EXPECT_NEAR(crossings_per_second(s, rate), 2.0 * kBuzzerHz, 40) << rate;
        EXPECT_GT(peak(s), 1000);
        m.set_buzzer(false);
        EXPECT_EQ(peak(render(m, 0.1)), 0) << rate;
    }
}

TEST_F(MixerTest, VolumeScalesAndMuteSilencesBoth) {
    Mixer m(kRate);
    m.set_buzzer(true);
    const int full = peak(render(m, 0.1));
    m.set_volume(50);
    EXPECT_NEAR(peak(render(m, 0.1)), full / 2, 1);
    ASSERT_TRUE(m.play(path("loop.vgm")));
    m.set_muted(true);
    EXPECT_EQ(peak(render(m, 0.2)), 0);
    m.set_muted(false);
    EXPECT_EQ(m.volume(), 50) << "unmuting restores the volume";
    EXPECT_GT(peak(render(m, 0.2)), 0);
    m.set_volume(250);
    EXPECT_EQ(m.volume(), 100);
}

}  // namespace
}  // namespace pc98::host
