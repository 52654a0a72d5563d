// The MML compiler, checked through what libgme makes of its files and through the register
// writes in them.
#include <gme/gme.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mml/mml.h"

namespace {

constexpr int kRate = 44100;

mml::Song compile_ok(const std::string& source) {
    const mml::CompileResult r = mml::compile(source, "test.mml");
    if (r.error) ADD_FAILURE() << r.error->to_string();
    return r.song.value_or(mml::Song{});
}

uint32_t le32(const std::vector<uint8_t>& v, size_t at) {
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

struct GmeCloser {
    void operator()(Music_Emu* e) const { gme_delete(e); }
};
using Emu = std::unique_ptr<Music_Emu, GmeCloser>;

Emu open(const mml::Song& song) {
    Music_Emu* raw = nullptr;
    const char* err = gme_open_data(song.vgm.data(), static_cast<long>(song.vgm.size()), &raw, kRate);
    EXPECT_EQ(err, nullptr) << err;
    Emu emu(raw);
    if (emu) {
        gme_ignore_silence(emu.get(), 1);  // measure where the music ends, not gme's guess
        EXPECT_EQ(gme_start_track(emu.get(), 0), nullptr);
    }
    return emu;
}

// Mono samples (left channel) until `seconds` or the end of the track.
std::vector<int16_t> render(const mml::Song& song, double seconds, bool* ended = nullptr) {
    Emu emu = open(song);
    std::vector<int16_t> mono;
    if (!emu) return mono;
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<short> buf(2048);
    while (mono.size() < frames && !gme_track_ended(emu.get())) {
        gme_play(emu.get(), static_cast<int>(buf.size()), buf.data());
        for (size_t i = 0; i < buf.size(); i += 2) mono.push_back(buf[i]);
    }
    if (ended) *ended = gme_track_ended(emu.get()) != 0;
    return mono;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

size_t last_audible(const std::vector<int16_t>& s) {
    for (size_t i = s.size(); i-- > 0;)
        if (std::abs(s[i]) > 64) return i;
    return 0;
}

// The register writes of a VGM file, with their times.
struct Cmd {
    uint32_t sample;
    uint8_t op;    // 0x50 PSG, 0x52/0x53 YM2612 port 0/1
    uint8_t reg;   // the data byte for the PSG
    uint8_t value;
};

std::vector<Cmd> commands(const mml::Song& song, size_t* loop_index = nullptr) {
    const auto& v = song.vgm;
    std::vector<Cmd> out;
    size_t at = 0x34 + le32(v, 0x34);
    const size_t loop_at = le32(v, 0x1C) ? 0x1C + le32(v, 0x1C) : 0;
    uint32_t now = 0;
    while (at < v.size()) {
        if (at == loop_at && loop_index) *loop_index = out.size();
        const uint8_t op = v[at];
        if (op == 0x66) break;
        if (op == 0x50) {
            out.push_back({now, op, v[at + 1], 0});
            at += 2;
        } else if (op == 0x52 || op == 0x53) {
            out.push_back({now, op, v[at + 1], v[at + 2]});
            at += 3;
        } else if (op == 0x61) {
            now += v[at + 1] | v[at + 2] << 8;
            at += 3;
        } else if (op == 0x62) {
            now += 735, ++at;
        } else if (op == 0x63) {
            now += 882, ++at;
        } else if (op >= 0x70 && op <= 0x7F) {
            now += op - 0x6F, ++at;
        } else {
            ADD_FAILURE() << "unexpected VGM command " << int{op};
            break;
        }
    }
    return out;
}

int count_key_ons(const std::vector<Cmd>& cmds, uint8_t channel_select) {
    int n = 0;
    for (const Cmd& c : cmds)
        if (c.op == 0x52 && c.reg == 0x28 && c.value == (0xF0 | channel_select)) ++n;
    return n;
}

constexpr const char* kFourBars = R"(; four bars at 150 quarter notes a minute: 6.4 seconds
#tempo 150
@fm 1 4 5 0 0
  ; AR DR SR RR SL TL KS ML DT
  31  8  0 15  2 28  0  1  3
  31  8  0 15  2  0  0  1  3
  31  8  0 15  2 28  0  2  7
  31  8  0 15  2  0  0  1  7
@psg 1 15 14 12 | 11 10 / 6 0
A  @1 o4 l4 c e g e | d f a f | e g > c < g | c1
G  @1 o5 l8 [c e g e]4 | c2 r2
J  v10 l8 [c r c c]3 r1
)";

TEST(Mml, FewBarsRenderAudiblyForTheLengthTheScoreSays) {
    const mml::Song song = compile_ok(kFourBars);
    const double seconds = 4 * 4 * 60.0 / 150;  // 6.4 s
    EXPECT_EQ(song.total_samples, static_cast<uint32_t>(seconds * kRate));
    EXPECT_FALSE(song.loop_start_sample);
    EXPECT_EQ(le32(song.vgm, 0x08), 0x150u);
    EXPECT_EQ(le32(song.vgm, 0x18), song.total_samples);
    EXPECT_EQ(le32(song.vgm, 0x1C), 0u);  // no loop offset: plays once

    Emu emu = open(song);
    gme_info_t* info = nullptr;
    ASSERT_EQ(gme_track_info(emu.get(), &info, 0), nullptr);
    EXPECT_NEAR(info->length, seconds * 1000, seconds * 10);
    EXPECT_EQ(info->loop_length, 0);
    gme_free_info(info);

    bool ended = false;
    const std::vector<int16_t> audio = render(song, seconds * 2, &ended);
    EXPECT_TRUE(ended);
    // Every half bar has sound, and the sound stops where the score ends.
    for (double t = 0; t + 0.8 <= seconds; t += 0.8)
        EXPECT_GT(rms(audio, static_cast<size_t>(t * kRate), static_cast<size_t>((t + 0.8) * kRate)), 300.0)
            << "at " << t << " s";
    EXPECT_NEAR(static_cast<double>(last_audible(audio)) / kRate, seconds, seconds * 0.01);
}

TEST(Mml, TempoChangesAndDottedTiedLengthsAddUp) {
    // t120: a quarter is 0.5 s; t60: 1 s. c4. = 0.75 s, c4^8 = 0.75 s, %48 = a quarter.
    const mml::Song song = compile_ok("A t120 c4. c4^8 t60 c%48 r2 [c16]4\n");
    const double seconds = 0.75 + 0.75 + 1.0 + 2.0 + 1.0;
    EXPECT_NEAR(song.total_samples, seconds * kRate, 2);
    EXPECT_EQ(count_key_ons(commands(song), 0), 3 + 4);  // the tie makes no new note
}

TEST(Mml, RepeatCountsAndBreaksExpand) {
    struct Case {
        const char* mml;
        int notes;
        int quarters;
    };
    constexpr Case kCases[] = {
        {"A [c]3", 3, 3},
        {"A [c : d]3", 5, 5},          // c d c d c
        {"A [c [d]2 : r]2", 6, 7},     // c d d r c d d
        {"A [c d]", 4, 4},             // default count 2
        {"A l8 [c]2 [e]2", 4, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mml);
        const mml::Song song = compile_ok(c.mml);
        EXPECT_EQ(count_key_ons(commands(song), 0), c.notes);
        EXPECT_NEAR(song.total_samples, c.quarters * 0.5 * kRate, 1);
    }
}

TEST(Mml, SlurChangesPitchWithoutANewAttack) {
    const std::vector<Cmd> cmds = commands(compile_ok("A c8&d8&e8 f8\n"));
    EXPECT_EQ(count_key_ons(cmds, 0), 2);
    int freq_writes = 0;
    for (const Cmd& c : cmds)
        if (c.op == 0x52 && c.reg == 0xA0) ++freq_writes;
    EXPECT_EQ(freq_writes, 4);
}

TEST(Mml, GateTimeReleasesEarly) {
    const std::vector<Cmd> cmds = commands(compile_ok("A q4 c4 q8 c4\n"));
    std::vector<uint32_t> offs;
    for (const Cmd& c : cmds)
        if (c.op == 0x52 && c.reg == 0x28 && c.value == 0x00 && c.sample > 0) offs.push_back(c.sample);
    ASSERT_GE(offs.size(), 2u);
    EXPECT_EQ(offs[0], kRate / 4);  // half of a 0.5 s quarter
    EXPECT_EQ(offs[1], kRate);      // the full second quarter
}

TEST(Mml, FmInstrumentFillsEveryOperatorRegisterInSlotOrder) {
    // Every operator different, on channel D (the chip's second port, first channel).
    const mml::Song song = compile_ok(R"(
@fm 7 5 6 2 3
 ; AR DR SR RR SL TL KS ML DT AM SSG
   21 11  1  2  3  4  1  5  1  1  8
   22 12  2  3  4  5  2  6  2  0  9
   23 13  3  4  5  6  3  7  3  1 10
   24 14  4  5  6  7  0  8  4  0 11
D @7 p2 c
)");
    std::map<int, int> port1;
    for (const Cmd& c : commands(song))
        if (c.op == 0x53) port1[c.reg] = c.value;
    // Operator n's registers sit at offsets 0, 8, 4, 12 for n = 1, 2, 3, 4.
    const int offset[4] = {0, 8, 4, 12};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n + 1);
        const int o = offset[n];
        EXPECT_EQ(port1[0x30 + o], (1 + n) << 4 | (5 + n));                      // DT, ML
        EXPECT_EQ(port1[0x50 + o], (n == 3 ? 0 : 1 + n) << 6 | (21 + n));         // KS, AR
        EXPECT_EQ(port1[0x60 + o], (n % 2 == 0 ? 0x80 : 0) | (11 + n));           // AM, DR
        EXPECT_EQ(port1[0x70 + o], 1 + n);                                        // SR
        EXPECT_EQ(port1[0x80 + o], (3 + n) << 4 | (2 + n));                       // SL, RR
        EXPECT_EQ(port1[0x90 + o], 8 + n);                                        // SSG-EG
    }
    // Algorithm 5: operators 2, 3 and 4 are carriers, and v15 leaves their levels as given.
    EXPECT_EQ(port1[0x40], 4);
    EXPECT_EQ(port1[0x48], 5);
    EXPECT_EQ(port1[0xB0], 6 << 3 | 5);          // FB, ALG
    EXPECT_EQ(port1[0xB4], 0x80 | 2 << 4 | 3);   // left only, AMS, PMS
}

TEST(Mml, VolumeAttenuatesOnlyCarriers) {
    const mml::Song song = compile_ok(R"(
@fm 1 4 0
 31 0 0 7 0 20 0 1 0
 31 0 0 7 0 10 0 1 0
 31 0 0 7 0 30 0 1 0
 31 0 0 7 0  0 0 1 0
A @1 v13 c
)");
    std::map<int, int> port0;
    for (const Cmd& c : commands(song))
        if (c.op == 0x52) port0[c.reg] = c.value;
    // Algorithm 4: operators 2 and 4 are carriers; v13 is 2 steps of 4 below full.
    EXPECT_EQ(port0[0x40], 20);      // operator 1
    EXPECT_EQ(port0[0x44], 30);      // operator 3
    EXPECT_EQ(port0[0x48], 10 + 8);  // operator 2
    EXPECT_EQ(port0[0x4C], 0 + 8);   // operator 4
}

TEST(Mml, PsgEnvelopeStepsEachFrameHoldsAndReleases) {
    // Attack 15 12, hold loops 9 6, release 3 0; a 60-frame (0.5 s) note at t120.
    const std::vector<Cmd> cmds = commands(compile_ok("@psg 2 15 12 | 9 6 / 3 0\nH @2 c4 r4\n"));
    std::vector<std::pair<uint32_t, int>> levels;  // channel 1's attenuation writes
    for (const Cmd& c : cmds)
        if (c.op == 0x50 && (c.reg & 0xF0) == 0xB0) levels.push_back({c.sample, c.reg & 0x0F});
    ASSERT_GE(levels.size(), 7u);
    levels.erase(levels.begin());  // the silence every song starts with
    EXPECT_EQ(levels[0], std::make_pair(0u, 0));  // level 15: no attenuation
    EXPECT_EQ(levels[1], std::make_pair(735u, 3));
    EXPECT_EQ(levels[2], std::make_pair(1470u, 6));
    EXPECT_EQ(levels[3], std::make_pair(2205u, 9));
    EXPECT_EQ(levels[4], std::make_pair(2940u, 6));  // the hold part repeats
    // Release at 0.5 s: 3, then 0 a frame later, then nothing more.
    const auto release = std::find_if(levels.begin(), levels.end(), [](auto& l) { return l.first >= 22050; });
    ASSERT_NE(release, levels.end());
    EXPECT_EQ(*release, std::make_pair(22050u, 12));
    EXPECT_EQ(*(release + 1), std::make_pair(22785u, 15));
    // Then only the silence at the end of the song.
    for (auto it = release + 2; it != levels.end(); ++it) EXPECT_EQ(it->first, 44100u);
}

TEST(Mml, LoopingScoreLoopsAndRepeatsItsBody) {
    const char* score = R"(
@psg 1 15 13 11 9
A  o3 l4 c2 L [c e g > c <]2
G  @1 o5 l8 r2 L [c d e f g a b > c <]2
)";
    const mml::Song song = compile_ok(score);
    ASSERT_TRUE(song.loop_start_sample);
    EXPECT_EQ(*song.loop_start_sample, static_cast<uint32_t>(kRate));  // c2 at t120: 1 s
    EXPECT_EQ(song.total_samples, static_cast<uint32_t>(5 * kRate));
    EXPECT_EQ(le32(song.vgm, 0x20), static_cast<uint32_t>(4 * kRate));
    EXPECT_NE(le32(song.vgm, 0x1C), 0u);

    Emu emu = open(song);
    gme_info_t* info = nullptr;
    ASSERT_EQ(gme_track_info(emu.get(), &info, 0), nullptr);
    EXPECT_EQ(info->intro_length, 1000);
    EXPECT_EQ(info->loop_length, 4000);
    gme_free_info(info);

    bool ended = true;
    const std::vector<int16_t> audio = render(song, 14.0, &ended);
    EXPECT_FALSE(ended);
    ASSERT_GE(audio.size(), static_cast<size_t>(14 * kRate));
    // The second and third passes sound like the first: loudness per tenth of a second matches.
    const size_t loop = kRate, body = 4 * kRate, window = kRate / 10;
    for (size_t pass = 1; pass <= 2; ++pass) {
        for (size_t w = 0; w + window <= body; w += window) {
            const double first = rms(audio, loop + w, loop + w + window);
            const double again = rms(audio, loop + pass * body + w, loop + pass * body + w + window);
            EXPECT_NEAR(again, first, first * 0.05 + 50) << "pass " << pass << " at " << w;
        }
    }
}

TEST(Mml, ScoreWithoutLoopPointEndsAndFallsSilent) {
    bool ended = false;
    const std::vector<int16_t> audio = render(compile_ok("G o5 c4 d4\n"), 5.0, &ended);
    EXPECT_TRUE(ended);
    EXPECT_LT(audio.size(), static_cast<size_t>(2 * kRate));
    EXPECT_GT(rms(audio, 0, kRate), 300.0);
}

TEST(Mml, LoopRestoresTheInstrumentInForceAtTheLoopPoint) {
    const mml::Song song = compile_ok(R"(
@fm 1 7 0
 31 0 0 15 0 127 0 1 0
 31 0 0 15 0 127 0 1 0
 31 0 0 15 0 127 0 1 0
 31 0 0 15 0   0 0 3 0
A @1 c L c @0 c
)");
    size_t loop_index = 0;
    const std::vector<Cmd> cmds = commands(song, &loop_index);
    ASSERT_GT(loop_index, 0u);
    // Right after the loop offset, before the next note, operator 4's ML is instrument 1's again.
    bool restored = false;
    for (size_t i = loop_index; i < cmds.size() && !(cmds[i].reg == 0x28 && cmds[i].value & 0xF0); ++i)
        if (cmds[i].op == 0x52 && cmds[i].reg == 0x3C) restored = cmds[i].value == 3;
    EXPECT_TRUE(restored);
}

TEST(Mml, LfoDirectiveSetsTheChipsLfo) {
    struct Case {
        const char* directive;
        int value;
    };
    for (const Case& c : {Case{"", 0}, Case{"#lfo 0\n", 0}, Case{"#lfo 1\n", 0x08}, Case{"#lfo 8\n", 0x0F}}) {
        int lfo = -1;
        for (const Cmd& cmd : commands(compile_ok(std::string(c.directive) + "A c\n")))
            if (cmd.op == 0x52 && cmd.reg == 0x22) lfo = cmd.value;
        EXPECT_EQ(lfo, c.value) << c.directive;
    }
}

TEST(Mml, NoiseChannelWritesItsModeAtEachNote) {
    int modes = 0;
    for (const Cmd& c : commands(compile_ok("J w5 c8 c8 w2 c8\n")))
        if (c.op == 0x50 && (c.reg & 0xF0) == 0xE0) {
            EXPECT_EQ(c.reg & 0x07, modes < 2 ? 5 : 2);
            ++modes;
        }
    EXPECT_EQ(modes, 3);
}

// The F-number of channel 1's key-ons (block and F-number as one frequency in Hz).
std::vector<double> fm_pitches(const std::vector<Cmd>& cmds, uint8_t port_op = 0x52, uint8_t ch = 0) {
    std::vector<double> out;
    int high = 0;
    for (const Cmd& c : cmds) {
        if (c.op != port_op) continue;
        if (c.reg == 0xA4 + ch) high = c.value;
        if (c.reg == 0xA0 + ch) {
            const int block = high >> 3 & 7, fnum = (high & 7) << 8 | c.value;
            out.push_back(fnum * 7670453.0 / 144.0 / (1 << 20) * std::ldexp(1.0, block - 1));
        }
    }
    return out;
}

TEST(Mml, DetuneShiftsFmAndPsgPitchesByCents) {
    const std::vector<Cmd> cmds = commands(compile_ok("A o4 a D+50 a D-100 a D0 a\nG o4 a D-100 a\n"));
    const std::vector<double> fm = fm_pitches(cmds);
    ASSERT_EQ(fm.size(), 4u);
    EXPECT_NEAR(fm[0], 440.0, 0.3);
    EXPECT_NEAR(fm[1], 440.0 * std::pow(2.0, 50 / 1200.0), 0.3);
    EXPECT_NEAR(fm[2], 415.30, 0.3);  // a semitone down: g+
    EXPECT_NEAR(fm[3], 440.0, 0.3);
    std::vector<int> periods;  // channel G's tone periods
    for (size_t i = 0; i + 1 < cmds.size(); ++i)
        if (cmds[i].op == 0x50 && (cmds[i].reg & 0xF0) == 0x80) periods.push_back((cmds[i].reg & 0x0F) | cmds[i + 1].reg << 4);
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0], std::lround(3579545 / (32 * 440.0)));
    EXPECT_EQ(periods[1], std::lround(3579545 / (32 * 415.305)));
}

TEST(Mml, VibratoSwingsThePitchFrameByFrameAfterItsDelay) {
    // a2 at t120 lasts 60 frames; the vibrato starts after 6, swings 50 cents every 12 frames
    // and ends with the note. The second note has none.
    const std::vector<Cmd> cmds = commands(compile_ok("A M6,50,12 o4 a2 M0 a2\n"));
    std::vector<std::pair<uint32_t, double>> pitch;  // channel 1's F-number writes
    int high = 0;
    for (const Cmd& c : cmds) {
        if (c.op != 0x52) continue;
        if (c.reg == 0xA4) high = c.value;
        if (c.reg == 0xA0)
            pitch.push_back({c.sample, ((high & 7) << 8 | c.value) * 7670453.0 / 144.0 / (1 << 20) *
                                           std::ldexp(1.0, (high >> 3 & 7) - 1)});
    }
    ASSERT_EQ(pitch.size(), 1u + 53u + 1u);
    EXPECT_EQ(pitch[0].first, 0u);
    EXPECT_EQ(pitch[1].first, 7u * 735);
    EXPECT_LT(pitch[53].first, static_cast<uint32_t>(kRate));
    EXPECT_EQ(pitch[54].first, static_cast<uint32_t>(kRate));  // the second note, steady
    double lo = 1e9, hi = 0;
    for (size_t i = 1; i < 54; ++i) lo = std::min(lo, pitch[i].second), hi = std::max(hi, pitch[i].second);
    EXPECT_NEAR(hi, 440.0 * std::pow(2.0, 50 / 1200.0), 0.5);
    EXPECT_NEAR(lo, 440.0 * std::pow(2.0, -50 / 1200.0), 0.5);

    // The square channels swing their period the same way; a note before the loop point stops
    // its vibrato there, so that nothing of it repeats with the loop.
    size_t loop = 0;
    const std::vector<Cmd> psg = commands(compile_ok("G M0,30,10 o5 a4 L a4\n"), &loop);
    std::vector<uint32_t> tone_at;
    for (size_t i = 0; i < psg.size(); ++i)
        if (psg[i].op == 0x50 && (psg[i].reg & 0xF0) == 0x80) {
            tone_at.push_back(psg[i].sample);
            if (psg[i].sample < static_cast<uint32_t>(kRate / 2)) {
                EXPECT_LT(i, loop);
            }
        }
    EXPECT_EQ(tone_at.size(), 2u * (1 + 29));  // each note: its pitch, then frames 1-29
}

TEST(Mml, EchoPlaysTheSourceLaterQuieterAndPannedApart) {
    // At t120 a tick is 1/96 s: the echo's key-on comes 24 ticks (0.25 s) after A's.
    const std::vector<Cmd> cmds = commands(compile_ok("#echo C A 24 3 2\nA v13 p1 o4 a8 r8 a8 r8\n"));
    std::vector<uint32_t> a_on, c_on;
    int c_tl = -1, c_pan = -1;
    for (const Cmd& c : cmds) {
        if (c.op != 0x52) continue;
        if (c.reg == 0x28 && c.value == 0xF0) a_on.push_back(c.sample);
        if (c.reg == 0x28 && c.value == 0xF2) c_on.push_back(c.sample);
        if (c.reg == 0x4E) c_tl = c.value;   // channel 3, operator 4 (the carrier of the sine)
        if (c.reg == 0xB6) c_pan = c.value;
    }
    ASSERT_EQ(a_on.size(), 2u);
    ASSERT_EQ(c_on.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(c_on[i], a_on[i] + kRate / 4);
    EXPECT_EQ(c_tl, (2 + 3) * 4);  // v13 plus a drop of 3 steps
    EXPECT_EQ(c_pan & 0xC0, 0x80);  // left only: the source's pan is not copied
    // Without a loop the echo rings on: the song ends with the echo's last note.
    EXPECT_EQ(compile_ok("#echo C A 24 3\nA a8\n").total_samples, static_cast<uint32_t>(kRate / 4 + kRate / 4));
}

TEST(Mml, EchoKeepsToTheLoopSoEveryPassSoundsTheSame) {
    // At t120 an eighth is 0.25 s. The echo of the first c is cut at the loop point, that of
    // the second would start on it and is left out, that of e is cut at the song's end.
    const mml::Song song = compile_ok("#echo H G 24 2\nG o5 c8 c8 L d4 e4\n");
    size_t loop = 0;
    const std::vector<Cmd> cmds = commands(song, &loop);
    EXPECT_EQ(song.total_samples, static_cast<uint32_t>(3 * kRate / 2));  // the echo adds nothing
    EXPECT_EQ(song.loop_start_sample, static_cast<uint32_t>(kRate / 2));
    std::vector<uint32_t> h_notes;  // channel H's tone writes (first byte)
    for (const Cmd& c : cmds)
        if (c.op == 0x50 && (c.reg & 0xF0) == 0xA0) h_notes.push_back(c.sample);
    ASSERT_EQ(h_notes.size(), 3u);
    EXPECT_EQ(h_notes[0], static_cast<uint32_t>(kRate / 4));
    EXPECT_EQ(h_notes[1], static_cast<uint32_t>(3 * kRate / 4));
    EXPECT_EQ(h_notes[2], static_cast<uint32_t>(5 * kRate / 4));
    // H falls silent at the loop point on every pass, the first too.
    bool silenced_at_loop = false;
    for (size_t i = loop; i < cmds.size(); ++i)
        if (cmds[i].sample == static_cast<uint32_t>(kRate / 2) && cmds[i].op == 0x50 && cmds[i].reg == 0xBF)
            silenced_at_loop = true;
    EXPECT_TRUE(silenced_at_loop);
}

TEST(Mml, MistakesNameTheirLineAndColumn) {
    struct Case {
        const char* source;
        int line;
        int column;
        const char* message;
    };
    const Case kCases[] = {
        {"A c d x", 1, 7, "unknown command 'x'"},
        {"A c\nA d e\nA f g h9", 3, 7, "unknown command 'h'"},
        {"A [c d", 1, 3, "'[' without a ']'"},
        {"A c d ]", 1, 7, "']' without a '['"},
        {"A c5", 1, 4, "note length 5 does not divide"},
        {"A o9 c", 1, 4, "octave 9 is outside 0-8"},
        {"A c%99999999999999999999", 1, 5, "length in ticks 99999999999999999999 is outside 1-12288"},
        {"A c%0012289", 1, 5, "length in ticks 12289 is outside"},
        {"A t1000000000000", 1, 4, "tempo 1000000000000 is outside 1-999"},
        {"A ^4", 1, 3, "'^' with no note"},
        {"A c..... ", 1, 3, "too many dots"},
        {"A @3 c", 1, 3, "instrument @fm 3 is not defined"},
        {"H @2 c", 1, 3, "envelope @psg 2 is not defined"},
        {"G o1 c", 1, 6, "note too low for the PSG"},
        {"G p1 c", 1, 3, "'p' (pan) is for FM channels"},
        {"A w1 c", 1, 3, "'w' (noise mode) is for the noise channel"},
        {"AB c d\nB e x", 2, 5, "unknown command 'x'"},
        {"AA c", 1, 2, "channel A named twice"},
        {"K c", 1, 1, "expected channel letters"},
        {"#tempo 0", 1, 8, "is outside 1-999"},
        {"#speed 3", 1, 2, "unknown directive '#speed'"},
        {"@fm 1 4 5\n 31 0 0 7 2 30 0 1 3\n", 1, 5, "needs four operator rows, found 1"},
        {"@fm 1 4 5\n 31 0 0 7 2 30 0 1 3\nA c", 3, 1, "needs four operator rows, found 1"},
        {"@fm 1 4 5\n 31 0 0 7 2 30 0 1 3 0 3\n", 2, 24, "SSG is 0 (off) or 8-15"},
        {"@fm 1 4 5\n 32 0 0 7 2 30 0 1 3\n", 2, 2, "AR (attack rate) 32 is outside 0-31"},
        {"@psg 1 15 | / 3", 1, 6, "the part after '|' needs at least one level"},
        {"A c L d\nB c c L d", 2, 7, "loop point at tick 96, but channel A has it at tick 48"},
        {"A c L d\nG c c", 2, 5, "channel G has no loop point 'L'"},
        {"A c2 L", 1, 6, "the loop point 'L' is at the end"},
        {"A [c L]2 d", 1, 6, "may not be inside a repeat"},
        {"A c & L d", 1, 7, "a slur '&' runs across the loop point"},
        {"A t120 c\nB t90 c", 2, 3, "channel A sets tempo 120 at the same moment"},
        {"A [c : d : e]2", 1, 3, "only one ':'"},
        {"A c : d", 1, 5, "':' outside a repeat"},
        {"A D101 c", 1, 4, "detune in cents 101 is outside 0-100"},
        {"J M1,2,3 c", 1, 3, "'M' (vibrato) is for the FM and square channels"},
        {"A M5 c", 1, 5, "expected ',' and the vibrato's depth"},
        {"A M5,101,4 c", 1, 6, "vibrato depth in cents 101 is outside 0-100"},
        {"A M5,10,1 c", 1, 9, "vibrato period in frames 1 is outside 2-255"},
        {"A D c", 1, 4, "expected a detune in cents"},
        {"#echo C A 24 3\nA c\nC d", 1, 2, "channel C already plays"},
        {"#echo C A 24 3\n#echo C B 24 3\nA c\nB c", 2, 2, "channel C already plays"},
        {"#echo C A 24 3\nB c", 1, 2, "channel A has no MML to echo"},
        {"#echo G A 24 3\nA c", 1, 2, "FM channel to an FM channel"},
        {"#echo J G 24 3\nG c", 1, 2, "FM channel to an FM channel"},
        {"#echo A A 24 3\nA c", 1, 2, "cannot echo itself"},
        {"#echo C A 0 3\nA c", 1, 11, "delay in ticks 0 is outside 1-192"},
        {"#echo C A 24 3 4\nA c", 1, 16, "pan (1 right, 2 left, 3 both) 4 is outside"},
        {"#echo CA A 24 3\nA c", 1, 7, "expected the echo's channel"},
        {"", 1, 1, "the score has no notes or rests"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        const mml::CompileResult r = mml::compile(c.source, "song.mml");
        ASSERT_TRUE(r.error);
        EXPECT_FALSE(r.song);
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_EQ(r.error->column, c.column);
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->message;
        EXPECT_EQ(r.error->to_string().rfind("song.mml:" + std::to_string(c.line) + ":" + std::to_string(c.column) +
                                                 ": error: ",
                                             0),
                  0u);
    }
}

TEST(Mml, NestedRepeatsThatExpandTooFarAreRefused) {
    const mml::CompileResult r = mml::compile("A [[[[c64]255]255]255]255", "big.mml");
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->message.find("too many"), std::string::npos) << r.error->message;
}

TEST(Mml, VibratoOverHoursOfNotesIsRefusedAtItsNote) {
    // Nearly two hours (the longest song) of notes with a vibrato on eight channels: 430,000
    // frames each, every one written.
    const char* score = "ABCDEFGH M0,20,2 [c%12288]56\n";
    const mml::CompileResult r = mml::compile(score, "wobble.mml");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->line, 1);
    EXPECT_NE(r.error->message.find("too many register writes"), std::string::npos) << r.error->message;
}

TEST(Mml, NestedRepeatsOfCommandsThatEmitNothingAreRefusedAtTheirLine) {
    // Octave, length, gate, tempo and short rests emit no event each; their repeats must
    // still end, with the repeat named, not run for hours.
    for (const char* body : {"o4", "l8", "q7", "t120", "r%1"}) {
        SCOPED_TRACE(body);
        const std::string source =
            std::string("A v15\nA [[[[[[[[") + body + "]255]255]255]255]255]255]255]255 c4\n";
        const mml::CompileResult r = mml::compile(source, "deep.mml");
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->line, 2);
        EXPECT_EQ(r.error->column, 3);
        EXPECT_NE(r.error->message.find("too many commands"), std::string::npos) << r.error->message;
    }
}

}  // namespace
