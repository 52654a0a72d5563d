// Which files the driver hands to libgme: only VGM data of the music files' shape. libgme itself
// trusts offsets, operands and clocks, so each damage below would read past the file, trip an
// assertion, or spin for ever in the audio thread if it got through.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "machine/music_player.h"
#include "mml/mml.h"

namespace pc98 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes compile(const char* score) {
    const mml::CompileResult r = mml::compile(score, "test.mml");
    if (r.error) ADD_FAILURE() << r.error->to_string();
    return r.song ? r.song->vgm : Bytes{};
}

void put32(Bytes& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (8 * i));
}

// A looping song of both chips: the shape every music file has.
Bytes song() { return compile("A o4 l8 c e L g e\nG o5 l8 c r L e g\n"); }

// The end command's offset (the last byte the compiler writes).
size_t end_at(const Bytes& v) { return v.size() - 1; }

void set_size(Bytes& v) { put32(v, 0x04, static_cast<uint32_t>(v.size() - 4)); }

// Appends `cmds` before the end command.
void insert_before_end(Bytes& v, const Bytes& cmds) {
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(end_at(v)), cmds.begin(), cmds.end());
    set_size(v);
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
};

TEST(MusicFileCheck, TheCompilersFilesPlay) {
    EXPECT_TRUE(MusicPlayer::opens_as_music(song()));
    EXPECT_TRUE(MusicPlayer::opens_as_music(compile("G o5 c8 e8\n")));   // no loop
    EXPECT_TRUE(MusicPlayer::opens_as_music(compile("A o3 c4\n")));      // FM only
}

TEST(MusicFileCheck, DamagedFilesAreRefused) {
    const std::vector<Damage> damages = {
        {"cut in the header", [](Bytes& v) { v.resize(0x30); }},
        {"cut inside a command", [](Bytes& v) { v.resize(0x43); set_size(v); }},
        {"no end command", [](Bytes& v) { v.pop_back(); set_size(v); }},
        {"end-of-file offset past the end", [](Bytes& v) { put32(v, 0x04, static_cast<uint32_t>(v.size())); }},
        {"bytes after the stated end", [](Bytes& v) { v.push_back(0); }},
        {"version 1.00", [](Bytes& v) { put32(v, 0x08, 0x100); }},
        {"version 9.99", [](Bytes& v) { put32(v, 0x08, 0x999); }},
        {"SN76489 at 336 Hz (the fuzzer's assertion)", [](Bytes& v) { put32(v, 0x0C, 336); }},
        {"YM2612 at 100 MHz", [](Bytes& v) { put32(v, 0x2C, 100'000'000); }},
        {"no chip at all", [](Bytes& v) { put32(v, 0x0C, 0); put32(v, 0x2C, 0); }},
        // The fuzzer's crash: libgme writes into the YM2612 emulator it never made.
        {"YM2612 writes without a YM2612 clock", [](Bytes& v) { put32(v, 0x2C, 0); }},
        {"SN76489 writes without an SN76489 clock", [](Bytes& v) { put32(v, 0x0C, 0); }},
        {"a YM2413", [](Bytes& v) { put32(v, 0x10, 3'579'545); }},
        {"data offset elsewhere", [](Bytes& v) { put32(v, 0x34, 0x100); }},
        {"loop offset past the end", [](Bytes& v) { put32(v, 0x1C, 0x10000); }},
        {"loop into an operand", [](Bytes& v) { put32(v, 0x1C, 0x41 - 0x1C); }},
        {"loop on the end command: a loop without a wait", [](Bytes& v) { put32(v, 0x1C, static_cast<uint32_t>(end_at(v) - 0x1C)); }},
        {"loop body of writes only", [](Bytes& v) {
             const size_t at = end_at(v);
             insert_before_end(v, {0x50, 0x9F, 0x50, 0xBF});
             put32(v, 0x1C, static_cast<uint32_t>(at - 0x1C));
         }},
        {"a PCM data block", [](Bytes& v) { insert_before_end(v, {0x67, 0x66, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}); }},
        {"a PCM seek", [](Bytes& v) { insert_before_end(v, {0xE0, 0xFF, 0xFF, 0xFF, 0x7F}); }},
        {"a DAC write from the data bank", [](Bytes& v) { insert_before_end(v, {0x81}); }},
        {"an unknown command", [](Bytes& v) { insert_before_end(v, {0x31, 0x00}); }},
        {"GD3 tag past the end", [](Bytes& v) { put32(v, 0x14, static_cast<uint32_t>(v.size())); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes v = song();
        d.apply(v);
        EXPECT_FALSE(MusicPlayer::opens_as_music(v));
        MusicPlayer player;
        EXPECT_FALSE(player.play(v));
        EXPECT_FALSE(player.playing());
    }
}

}  // namespace
}  // namespace pc98
