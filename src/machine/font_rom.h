#pragma once
// The character generator ROM of the emulated PC-9801, built at build time from the Shinonome bitmap
// fonts and linked into the program as one flat image:
//   offset 0:      256 single-byte (ANK) patterns, 8x16, 16 bytes each, one byte per pixel line
//   offset 4096:   94 x 94 JIS X 0208 patterns, 16x16, 32 bytes each (left, right byte per line),
//                  indexed by (first byte - 0x21) * 94 + (second byte - 0x21)
// Bit 7 of every byte is the leftmost pixel; a code the font lacks has an all-zero pattern.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc98::font {

inline constexpr std::size_t kAnkCount = 256;
inline constexpr std::size_t kAnkPatternBytes = 16;
inline constexpr std::size_t kJisRowCount = 94;
inline constexpr std::size_t kKanjiCount = kJisRowCount * kJisRowCount;
inline constexpr std::size_t kKanjiPatternBytes = 32;
inline constexpr std::size_t kAnkOffset = 0;
inline constexpr std::size_t kKanjiOffset = kAnkOffset + kAnkCount * kAnkPatternBytes;
inline constexpr std::size_t kRomBytes = kKanjiOffset + kKanjiCount * kKanjiPatternBytes;

// NEC's half-width two-byte rows: JIS 0x2921-0x2B7E (Shift-JIS 0x8540-0x869E).
inline constexpr uint16_t kHalfWidthFirst = 0x2921;
inline constexpr uint16_t kHalfWidthLast = 0x2B7E;

// The whole image, as linked.
std::span<const uint8_t> rom_image();

// 8x16 pattern of a single-byte code, bit 7 leftmost.
std::span<const uint8_t, kAnkPatternBytes> ank(uint8_t code);

// 16x16 pattern of a JIS X 0208 code: 32 bytes, left and right byte of each line alternating.
// Codes outside 0x2121-0x7E7E (or with bytes outside 0x21-0x7E) give a blank pattern.
std::span<const uint8_t, kKanjiPatternBytes> kanji(uint16_t jis);

// True for NEC's half-width two-byte codes, which are drawn one cell wide with the 8x16 pattern that
// half_width returns: 0x29xx -> ank(xx), 0x2Axx -> ank(xx + 0x80), 0x2Bxx -> blank.
bool is_half_width(uint16_t jis);
std::span<const uint8_t, kAnkPatternBytes> half_width(uint16_t jis);

}  // namespace pc98::font
