// Every file the game opens is in the game directory and loads with the game's own readers:
// pictures decode to their planes with the sizes and palettes their scenes need, and the music
// files open in the sound driver, the tunes looping and the effects playing once.
#include <gme/gme.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "game_data.h"
#include "machine/music_player.h"

namespace {

using game_data::load;

const std::vector<std::string> kPictures = {
    "m_menu1.pex", "maria1.pex",   "maria3a.pex",  "anj1.pex",    "anj3a.pex",   "yulia1.pex",  "anna1.pex",
    "pelmon1.pex", "tusi1.pex",    "flio1c.pex",   "bunny.pex",   "wheel1.pex",  "wheel2.pex",  "layout.pex",
    "mar_bun2.pex", "anj_bun3.pex", "ball.ped",    "tip.ped",     "dentaku.pex", "jay1.pex",    "fgt1.pex",
    "gunman1.ped", "gunman2.ped",  "gunman3.ped",  "gunman4.ped"};
const std::vector<std::string> kTexts = {"same.tx", "fight.tx", "shoukai.tx", "yokoku.scr", "staff.scr"};
const std::vector<std::string> kTunes = {"keiba2.o", "keiba3.o", "casino2.o", "pelmon.o", "or_main.o", "mimi.o",
                                         "anj2.o",   "yulia.o",  "sayaka.o",  "cuzco.o",  "syugeki2.o", "combat2.o"};
const std::vector<std::string> kEffects = {"gun_s.o", "ful_auto.o", "vic2.o", "hit.o", "charge.o"};

TEST(GameDirectory, HoldsTheProgramsAndTheFilesTheGameOpensAndNothingElse) {
    std::set<std::string> want(kPictures.begin(), kPictures.end());
    want.insert(kTexts.begin(), kTexts.end());
    want.insert(kTunes.begin(), kTunes.end());
    want.insert(kEffects.begin(), kEffects.end());
    want.insert({"orba1", "kavel2"});
    std::set<std::string> have;
    for (const auto& entry : std::filesystem::directory_iterator(GAME_DIR)) have.insert(entry.path().filename().string());
    EXPECT_EQ(have, want);
}

TEST(GameDirectory, HoldsEveryFileTheGameOpens) {
    std::vector<std::string> all = kPictures;
    all.insert(all.end(), kTexts.begin(), kTexts.end());
    all.insert(all.end(), kTunes.begin(), kTunes.end());
    all.insert(all.end(), kEffects.begin(), kEffects.end());
    for (const auto& name : all) {
        const auto bytes = game_data::read(name);
        ASSERT_TRUE(bytes.has_value()) << name << " is missing from " << GAME_DIR;
        EXPECT_FALSE(bytes->empty()) << name;
    }
}

// Where each picture is drawn (snapped to a byte column) and what it must fit.
struct Placement {
    const char* name;
    int x, y;            // the position the game gives
    int w = 0, h = 0;    // an exact size where the scene depends on it, else 0
    bool revealed = false;   // drawn by the diagonal reveal or wipe: a line is a multiple of 4 bytes
};

const Placement kPlacements[] = {
    {"m_menu1.pex", 128, 54},
    {"maria1.pex", 152, 88, 0, 0, true},  {"maria3a.pex", 152, 88, 0, 0, true}, {"anj1.pex", 152, 88, 0, 0, true},
    {"anj3a.pex", 152, 88, 0, 0, true},   {"yulia1.pex", 152, 88, 0, 0, true},  {"anna1.pex", 152, 88, 0, 0, true},
    // The finale's places, and the staff scene's.
    {"maria1.pex", 96, 2, 0, 0, true},    {"anj1.pex", 306, 2, 0, 0, true},     {"yulia1.pex", 65, 187, 0, 0, true},
    {"anna1.pex", 301, 187, 0, 0, true},  {"maria1.pex", 216, 102, 0, 0, true}, {"maria3a.pex", 216, 102, 0, 0, true},
    {"pelmon1.pex", 211, 106, 0, 0, true}, {"tusi1.pex", 211, 106, 0, 0, true}, {"flio1c.pex", 216, 106, 0, 0, true},
    {"bunny.pex", 112, 8},
    {"wheel1.pex", 96, 88, 216, 195},     {"wheel2.pex", 328, 88, 216, 195},    {"layout.pex", 328, 78},
    {"mar_bun2.pex", 0, 96},              {"anj_bun3.pex", 553, 96},            {"ball.ped", 240, 136},
    {"dentaku.pex", 176, 93},             {"jay1.pex", 157, 109, 0, 0, true},   {"fgt1.pex", 48, 80},
    {"gunman1.ped", 184, 179, 48, 83},    {"gunman2.ped", 232, 173, 32, 56},    {"gunman3.ped", 272, 161, 24, 46},
    {"gunman4.ped", 320, 156, 16, 30},
};

TEST(Pictures, DecodeToTheirPlanesAndFitTheScreenWhereTheyAreDrawn) {
    for (const auto& pl : kPlacements) {
        SCOPED_TRACE(pl.name);
        const auto p = load(pl.name);
        ASSERT_TRUE(p.has_value()) << "no picture or a wrong signature";
        ASSERT_GT(p->width, 0);
        ASSERT_GT(p->height, 0);
        EXPECT_EQ(p->width % 8, 0);
        EXPECT_EQ(p->decoded_bytes, 4u * picture::plane_bytes(static_cast<std::uint16_t>(p->width), static_cast<std::uint16_t>(p->height)));
        const int left = pl.x / 8 * 8;
        EXPECT_LE(left + p->width, 640);
        EXPECT_LE(pl.y + p->height, 400);
        if (pl.w != 0) {
            EXPECT_EQ(p->width, pl.w);
            EXPECT_EQ(p->height, pl.h);
        }
        if (pl.revealed) {
            EXPECT_EQ(p->width / 8 % 4, 0) << "the reveal's column walk needs a multiple of 4 bytes";
        }
    }
}

TEST(Pictures, MeetTheLimitsOfTheirScenes) {
    // The finale clears from y 346 down: the lower portraits end above it.
    for (const char* name : {"yulia1.pex", "anna1.pex"}) EXPECT_LE(187 + load(name)->height, 346) << name;
    // The layout stops where the right bunny girl starts; she ends where the restored rows end.
    EXPECT_LE(328 + load("layout.pex")->width, 552);
    EXPECT_LE(96 + load("anj_bun3.pex")->height, 297);
    EXPECT_LE(96 + load("mar_bun2.pex")->height, 297);
    EXPECT_LE(load("mar_bun2.pex")->width, 96) << "the wheel starts at x 96";
    // The range covers the gallery's play area and decodes into one plane buffer.
    const auto range = load("fgt1.pex");
    EXPECT_GE(48 + range->width, 536);
    EXPECT_GE(80 + range->height, 296);
    EXPECT_LE(range->decoded_bytes, 64'000u);
    EXPECT_LE(range->data_bytes, 64'000u);
    // Every gunman fits a picture cache slot.
    for (const char* name : {"gunman1.ped", "gunman2.ped", "gunman3.ped", "gunman4.ped"})
        EXPECT_LE(load(name)->data_bytes, 2'230u) << name;
    // A compressed picture read into memory is at most 64,000 bytes, or the game stops.
    for (const auto& name : kPictures)
        if (name != "bunny.pex") {
            EXPECT_LE(load(name)->data_bytes, 64'000u) << name;
        }
}

int highest_index(const game_data::Picture& p) {
    int m = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) m = std::max(m, p.at(x, y));
    return m;
}

TEST(Pictures, AreDrawnForThePalettesTheyAreShownWith) {
    // Shown with the standard palette or variant 9: only the colours both share.
    for (const char* name : {"m_menu1.pex", "dentaku.pex"}) EXPECT_LE(highest_index(*load(name)), 7) << name;
    // Their own palette first, then variant 9: their own palette is variant 9.
    for (const char* name : {"maria1.pex", "maria3a.pex", "anj1.pex", "yulia1.pex", "anna1.pex", "wheel1.pex", "layout.pex"})
        EXPECT_EQ(load(name)->palette, picture::standard_palette(9)) << name;
    // Only ever shown with variant 9: designed for it.
    for (const char* name : {"jay1.pex", "wheel2.pex", "ball.ped", "tip.ped", "mar_bun2.pex", "anj_bun3.pex",
                             "pelmon1.pex", "tusi1.pex", "flio1c.pex"})
        EXPECT_EQ(load(name)->palette, picture::standard_palette(9)) << name;
    for (const char* name : {"fgt1.pex", "gunman1.ped", "gunman2.ped", "gunman3.ped", "gunman4.ped"})
        EXPECT_EQ(load(name)->palette, picture::standard_palette(0)) << name;
    // Their own palettes only: chosen for them, so not a standard one.
    for (const char* name : {"anj3a.pex", "bunny.pex"}) {
        EXPECT_NE(load(name)->palette, picture::standard_palette(9)) << name;
        EXPECT_NE(load(name)->palette, picture::standard_palette(0)) << name;
    }
}

TEST(Pictures, DrawnWithColourZeroTransparentHaveAColourZeroBackground) {
    for (const char* name : {"pelmon1.pex", "tusi1.pex", "flio1c.pex", "maria1.pex", "maria3a.pex", "anj1.pex", "yulia1.pex",
                             "anna1.pex", "ball.ped", "tip.ped", "mar_bun2.pex", "anj_bun3.pex", "gunman1.ped", "gunman2.ped",
                             "gunman3.ped", "gunman4.ped"}) {
        SCOPED_TRACE(name);
        const auto p = load(name);
        EXPECT_EQ(p->at(0, 0), 0);
        EXPECT_EQ(p->at(p->width - 1, 0), 0);
        int zero = 0, drawn = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) (p->at(x, y) == 0 ? zero : drawn)++;
        EXPECT_GT(zero, 0);
        EXPECT_GT(drawn, p->width * p->height / 5) << "the figure covers a good part of its picture";
    }
}

// ---- Music -------------------------------------------------------------------------------------

struct GmeDeleter {
    void operator()(Music_Emu* e) const { gme_delete(e); }
};

struct TrackTimes {
    long length_ms = 0, intro_ms = 0, loop_ms = 0;
};

TrackTimes times(const std::vector<std::uint8_t>& data) {
    Music_Emu* raw = nullptr;
    EXPECT_EQ(gme_open_data(data.data(), static_cast<long>(data.size()), &raw, 44100), nullptr);
    std::unique_ptr<Music_Emu, GmeDeleter> emu(raw);
    gme_info_t* info = nullptr;
    EXPECT_EQ(gme_track_info(emu.get(), &info, 0), nullptr);
    TrackTimes t;
    if (info != nullptr) {
        t.length_ms = info->length;
        t.intro_ms = info->intro_length;
        t.loop_ms = info->loop_length;
        gme_free_info(info);
    }
    return t;
}

TEST(Music, TunesOpenInTheDriverPlayAnIntroductionOnceThenLoop) {
    for (const auto& name : kTunes) {
        SCOPED_TRACE(name);
        const auto data = game_data::read(name);
        ASSERT_TRUE(data.has_value());
        EXPECT_TRUE(pc98::MusicPlayer::opens_as_music(*data));
        const TrackTimes t = times(*data);
        EXPECT_GT(t.loop_ms, 0) << "a tune loops";
        // Scenes restart the menu's tune often and some last seconds: a short introduction,
        // then a loop long enough not to tire.
        EXPECT_GE(t.intro_ms, 2'000) << "an introduction before the loop point";
        EXPECT_LE(t.intro_ms, 8'000);
        EXPECT_GE(t.loop_ms, 40'000);
        EXPECT_LE(t.loop_ms, 60'000);
        // The player keeps a tune's whole sound, introduction and loop (and a fifth of a second
        // it starts the loop after), up to its limit, at a device's 48 kHz too.
        EXPECT_LE(2 * (t.intro_ms + t.loop_ms + 200) * 48, static_cast<long>(pc98::MusicPlayer::kMaxKeptSamples));
    }
}

TEST(Music, EffectsOpenInTheDriverAndPlayOnceBriefly) {
    for (const auto& name : kEffects) {
        SCOPED_TRACE(name);
        const auto data = game_data::read(name);
        ASSERT_TRUE(data.has_value());
        EXPECT_TRUE(pc98::MusicPlayer::opens_as_music(*data));
        const TrackTimes t = times(*data);
        EXPECT_LE(t.loop_ms, 0) << "an effect has no loop";
        EXPECT_GT(t.length_ms, 0);
        EXPECT_LE(t.length_ms, 5'000);
    }
}

TEST(Music, EveryFileSounds) {
    // Render the first seconds of each file and make sure something is heard.
    std::vector<std::string> all = kTunes;
    all.insert(all.end(), kEffects.begin(), kEffects.end());
    for (const auto& name : all) {
        SCOPED_TRACE(name);
        const auto data = game_data::read(name);
        Music_Emu* raw = nullptr;
        ASSERT_EQ(gme_open_data(data->data(), static_cast<long>(data->size()), &raw, 44100), nullptr);
        std::unique_ptr<Music_Emu, GmeDeleter> emu(raw);
        ASSERT_EQ(gme_start_track(emu.get(), 0), nullptr);
        std::vector<short> buf(44100 * 2 / 4);   // a quarter of a second, stereo
        int peak = 0;
        for (int i = 0; i < 4; ++i) {
            gme_play(emu.get(), static_cast<int>(buf.size()), buf.data());
            for (short s : buf) peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        EXPECT_GT(peak, 1000);
    }
}

struct Rendered {
    std::vector<short> stereo;  // interleaved left, right
    bool ended = false;
};

Rendered render(const std::vector<std::uint8_t>& data, double seconds) {
    Music_Emu* raw = nullptr;
    EXPECT_EQ(gme_open_data(data.data(), static_cast<long>(data.size()), &raw, 44100), nullptr);
    std::unique_ptr<Music_Emu, GmeDeleter> emu(raw);
    Rendered r;
    if (!emu) return r;
    gme_ignore_silence(emu.get(), 1);
    EXPECT_EQ(gme_start_track(emu.get(), 0), nullptr);
    const auto frames = static_cast<size_t>(seconds * 44100);
    std::vector<short> buf(4096);
    while (r.stereo.size() / 2 < frames && !gme_track_ended(emu.get())) {
        gme_play(emu.get(), static_cast<int>(buf.size()), buf.data());
        r.stereo.insert(r.stereo.end(), buf.begin(), buf.end());
    }
    r.ended = gme_track_ended(emu.get()) != 0;
    return r;
}

TEST(Music, TunesAreStereoUnclippedAndEvenlyLoud) {
    // The first 12 s of each tune: its introduction and the start of its loop.
    std::vector<double> loudness_db;
    for (const auto& name : kTunes) {
        SCOPED_TRACE(name);
        const auto data = game_data::read(name);
        ASSERT_TRUE(data.has_value());
        const Rendered r = render(*data, 12);
        double both = 0, side = 0;
        int peak = 0;
        for (size_t i = 0; i + 1 < r.stereo.size(); i += 2) {
            const double l = r.stereo[i], rr = r.stereo[i + 1];
            both += (l * l + rr * rr) / 2;
            side += (l - rr) * (l - rr) / 4;
            peak = std::max({peak, std::abs(static_cast<int>(l)), std::abs(static_cast<int>(rr))});
        }
        const double n = static_cast<double>(r.stereo.size() / 2);
        ASSERT_GT(n, 0);
        EXPECT_LT(peak, 32000) << "no clipping";
        // Panned parts make the two sides differ (a mono tune has no difference at all).
        EXPECT_GT(std::sqrt(side / n), 0.05 * std::sqrt(both / n)) << "the tune pans";
        loudness_db.push_back(10 * std::log10(both / n));
    }
    const auto [lo, hi] = std::minmax_element(loudness_db.begin(), loudness_db.end());
    EXPECT_LE(*hi - *lo, 3.0) << "tunes within about 3 dB of one another";
}

TEST(Music, EffectsEndWithTheirRelease) {
    // The last 20 ms before an effect falls silent are far quieter than its loudest tenth of a
    // second: it dies away rather than being cut off.
    for (const auto& name : kEffects) {
        SCOPED_TRACE(name);
        const auto data = game_data::read(name);
        ASSERT_TRUE(data.has_value());
        const Rendered r = render(*data, 10);
        EXPECT_TRUE(r.ended);
        auto rms = [&](size_t from, size_t to) {
            double sum = 0;
            for (size_t i = from; i < to; ++i) sum += static_cast<double>(r.stereo[i]) * r.stereo[i];
            return std::sqrt(sum / static_cast<double>(to - from));
        };
        const size_t window = 4410 * 2, tail = 882 * 2;
        ASSERT_GT(r.stereo.size(), 2 * window);
        double loudest = 0;
        for (size_t at = 0; at + window <= r.stereo.size(); at += window / 2)
            loudest = std::max(loudest, rms(at, at + window));
        size_t end = r.stereo.size();
        while (end > tail && std::abs(r.stereo[end - 1]) < 16) --end;
        EXPECT_LT(rms(end - tail, end), loudest / 4);
    }
}

}  // namespace
