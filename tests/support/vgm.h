// Tiny VGM 1.50 files for the tests: one SN76489 tone, with or without a loop point.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace pc98::test {

// `seconds` of a square tone of about `hz` on the PSG's first channel at full volume, then
// the channel silenced. `loop`: the whole tune repeats for ever.
inline std::vector<uint8_t> psg_tone_vgm(double seconds, bool loop, int hz = 440) {
    const auto samples = static_cast<uint32_t>(seconds * 44100);
    std::vector<uint8_t> v(0x40, 0);
    const auto put32 = [&](size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (8 * i));
    };
    v[0] = 'V'; v[1] = 'g'; v[2] = 'm'; v[3] = ' ';
    put32(0x08, 0x150);
    put32(0x0C, 3579545);            // SN76489 clock
    put32(0x18, samples);            // total samples
    v[0x28] = 0x09;                  // SN76489 feedback pattern
    v[0x2A] = 16;                    // shift register width
    put32(0x34, 0x40 - 0x34);        // data offset
    const auto divider = static_cast<uint32_t>(3579545 / (32 * hz));
    for (uint8_t b : {uint8_t(0x80 | (divider & 0x0F)), uint8_t((divider >> 4) & 0x3F), uint8_t(0x90)}) {
        v.push_back(0x50);
        v.push_back(b);
    }
    for (uint32_t left = samples; left > 0;) {
        const uint32_t n = left > 0xFFFF ? 0xFFFF : left;
        v.push_back(0x61);
        v.push_back(static_cast<uint8_t>(n));
        v.push_back(static_cast<uint8_t>(n >> 8));
        left -= n;
    }
    if (!loop) {
        v.push_back(0x50);
        v.push_back(0x9F);           // channel 0 silent
    }
    v.push_back(0x66);
    if (loop) {
        put32(0x1C, 0x40 - 0x1C);    // loop from the first command
        put32(0x20, samples);
    }
    put32(0x04, static_cast<uint32_t>(v.size() - 4));
    return v;
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pc98::test
