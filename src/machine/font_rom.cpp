/*
 * Finds glyphs by turning a character code into an offset in the flat ROM image and returning a
 * view of the bytes there, without copying. Codes that fail the range checks get a shared blank
 * pattern instead, so callers always receive a full-sized one.
 */
#include "machine/font_rom.h"

#include <array>

namespace pc98::font {
namespace {

constexpr std::array<uint8_t, kKanjiPatternBytes> kBlank{};

bool valid_jis_byte(unsigned b) { return b >= 0x21 && b <= 0x7E; }

}  // namespace

std::span<const uint8_t, kAnkPatternBytes> ank(uint8_t code) {
    // The image has the layout's size (the generated array asserts it), so every code lies inside.
    return rom_image().subspan(kAnkOffset + std::size_t{code} * kAnkPatternBytes).first<kAnkPatternBytes>();
}

std::span<const uint8_t, kKanjiPatternBytes> kanji(uint16_t jis) {
    const unsigned first = jis >> 8;
    const unsigned second = jis & 0xFFu;
    if (!valid_jis_byte(first) || !valid_jis_byte(second)) return kBlank;
    // JIS 2422h gives 3 * 94 + 1 = 283, so its pattern starts at 4096 + 283 * 32 = 13152.
    const std::size_t index = (first - 0x21) * kJisRowCount + (second - 0x21);
    return rom_image().subspan(kKanjiOffset + index * kKanjiPatternBytes).first<kKanjiPatternBytes>();
}

bool is_half_width(uint16_t jis) {
    return jis >= kHalfWidthFirst && jis <= kHalfWidthLast && valid_jis_byte(jis & 0xFFu);
}

std::span<const uint8_t, kAnkPatternBytes> half_width(uint16_t jis) {
    if (!is_half_width(jis)) return std::span(kBlank).first<kAnkPatternBytes>();
    const auto second = static_cast<uint8_t>(jis & 0xFFu);
    switch (jis >> 8) {
        case 0x29: return ank(second);
        // Row 2Ah holds the upper half of the single-byte set: 2A31h draws code B1h.
        case 0x2A: return ank(static_cast<uint8_t>(second + 0x80));
        default: return std::span(kBlank).first<kAnkPatternBytes>();
    }
}

}  // namespace pc98::font
