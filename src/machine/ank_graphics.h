#pragma once
// The graphic characters of the single-byte set outside ASCII and katakana (0x80-0x9F, 0xE0-0xFF).
// The ROM builder draws each from its Unicode value, and text dumps name the cell by it, so the two
// always agree. The placement follows the PC-98's semigraphics set as far as it is known to us; codes not
// listed (0x80, 0xF2-0xFB, 0xFD-0xFF: among them the small kanji for dates, which cannot be drawn
// legibly 8 pixels wide) are blank.

#include <cstdint>
#include <optional>

namespace pc98::font {

struct AnkGraphic {
    uint8_t code;
    char32_t unicode;
};

inline constexpr AnkGraphic kAnkGraphics[] = {
    // Blocks growing from the bottom, then shrinking from the right.
    {0x81, U'▁'}, {0x82, U'▂'}, {0x83, U'▃'}, {0x84, U'▄'}, {0x85, U'▅'}, {0x86, U'▆'}, {0x87, U'▇'},
    {0x88, U'█'}, {0x89, U'▉'}, {0x8A, U'▊'}, {0x8B, U'▋'}, {0x8C, U'▌'}, {0x8D, U'▍'}, {0x8E, U'▎'},
    {0x8F, U'▏'},
    // Single box drawing.
    {0x90, U'┼'}, {0x91, U'┴'}, {0x92, U'┬'}, {0x93, U'┤'}, {0x94, U'├'}, {0x95, U'▔'}, {0x96, U'─'},
    {0x97, U'│'}, {0x98, U'▕'}, {0x99, U'┌'}, {0x9A, U'┐'}, {0x9B, U'└'}, {0x9C, U'┘'}, {0x9D, U'╭'},
    {0x9E, U'╮'}, {0x9F, U'╰'},
    {0xE0, U'╯'}, {0xE1, U'═'}, {0xE2, U'╞'}, {0xE3, U'╪'}, {0xE4, U'╡'},
    {0xE5, U'◢'}, {0xE6, U'◣'}, {0xE7, U'◥'}, {0xE8, U'◤'},
    {0xE9, U'♠'}, {0xEA, U'♥'}, {0xEB, U'♦'}, {0xEC, U'♣'}, {0xED, U'●'}, {0xEE, U'○'},
    {0xEF, U'╱'}, {0xF0, U'╲'}, {0xF1, U'╳'},
    // The backslash lives here because 0x5C is the yen sign.
    {0xFC, U'\\'},
};

// The Unicode character a graphic code stands for, if the ROM draws one.
constexpr std::optional<char32_t> ank_graphic_unicode(uint8_t code) {
    for (const AnkGraphic& g : kAnkGraphics) {
        if (g.code == code) return g.unicode;
    }
    return std::nullopt;
}

}  // namespace pc98::font
