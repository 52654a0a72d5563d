// LZSS as the picture files use it: a 4,096-byte ring whose write position starts at 4,078,
// one flag byte for every eight items (bit set = literal byte, clear = two-byte reference),
// references of 3-18 bytes to any ring position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace picture {

inline constexpr std::size_t kRingSize = 4096;
inline constexpr std::size_t kRingStart = 4078;   // first write position; 0..4077 start as zeros
inline constexpr std::size_t kMinMatch = 3;
inline constexpr std::size_t kMaxMatch = 18;

// The largest input one flag step reads: the flag byte and a two-byte reference.
inline constexpr std::size_t kMaxStepInput = 3;

using Ring = std::span<std::uint8_t, kRingSize>;

struct LzssResult {
    std::size_t consumed = 0;   // input bytes read
    std::size_t produced = 0;   // output bytes written
    bool output_full = false;   // stopped because the output span had no room left
};

// Decodes from memory. `limit` is tested before each flag step only, so an item that starts
// below it is completed with bytes past it (up to two), as long as `in` holds them; reads never
// go past the end of `in`, and a step that would is dropped. Output stops at the end of `out`.
// Ring positions 0..4077 are cleared first; 4078..4095 keep what the previous decode left, and a
// reference to them before they are written reads those bytes. On return the ring holds the last
// 4,096 output bytes at their ring positions, as a byte-at-a-time decoder would leave it.
LzssResult lzss_decode(std::span<const std::uint8_t> in, std::size_t limit,
                       std::span<std::uint8_t> out, Ring ring);

// Fills `buf` with up to buf.size() bytes and returns how many; 0 means end of input.
using ByteReader = std::function<std::size_t(std::span<std::uint8_t>)>;

// Decodes a stream until its end: the first first.size() output bytes go to `first`, the rest to
// `rest` from offset 0; bytes past the last one decoded are left as they were. Output stops when
// both are full.
LzssResult lzss_decode_stream(const ByteReader& read, std::span<std::uint8_t> first,
                              std::span<std::uint8_t> rest, Ring ring);

}  // namespace picture
