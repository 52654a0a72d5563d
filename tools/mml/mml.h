// MML compiler: a text score to a VGM 1.50 file for a YM2612 (six FM channels) and an
// SN76489 (three square channels and noise). The dialect is described in tools/MML.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mml {

inline constexpr uint32_t kSampleRate = 44100;     // VGM's fixed time base
inline constexpr uint32_t kYm2612Clock = 7670453;
inline constexpr uint32_t kSn76489Clock = 3579545;
inline constexpr int kTicksPerWhole = 192;         // note lengths are counted in these

struct Diagnostic {
    std::string file;
    int line = 0;    // from 1
    int column = 0;  // from 1, counted in bytes
    std::string message;

    // "file:line:column: error: message", the form compilers print.
    std::string to_string() const;
};

struct Song {
    std::vector<uint8_t> vgm;       // the whole file
    uint32_t total_samples = 0;     // length of one pass, in 1/44100 s
    std::optional<uint32_t> loop_start_sample;  // where a looping song returns to
};

struct CompileResult {
    std::optional<Song> song;       // set on success
    std::optional<Diagnostic> error;  // set on failure: the first mistake found
};

CompileResult compile(std::string_view source, std::string_view file_name);

}  // namespace mml
