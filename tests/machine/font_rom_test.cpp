#include "machine/font_rom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "machine/ank_graphics.h"

namespace pc98::font {
namespace {

template <std::size_t N>
bool blank(std::span<const uint8_t, N> pattern) {
    return std::ranges::all_of(pattern, [](uint8_t b) { return b == 0; });
}

template <std::size_t N>
std::vector<uint8_t> bytes(std::span<const uint8_t, N> pattern) {
    return {pattern.begin(), pattern.end()};
}

// The image's size is asserted where it is compiled; what it must hold is every character that
// JIS X 0208 assigns, and nothing where it assigns none.
TEST(FontRom, EveryKanjiOfTheFirstLevelHasAPatternAndUnassignedRowsNone) {
    EXPECT_EQ(rom_image().size(), kRomBytes);
    const auto blank = [](std::span<const uint8_t> p) { return std::all_of(p.begin(), p.end(), [](uint8_t b) { return b == 0; }); };
    for (uint16_t row = 0x30; row <= 0x4F; ++row) {
        for (uint16_t cell = 0x21; cell <= 0x7E; ++cell) {
            if (row == 0x4F && cell > 0x53) break;  // the first level ends at 4F53h
            EXPECT_FALSE(blank(kanji(static_cast<uint16_t>(row << 8 | cell)))) << std::hex << (row << 8 | cell);
        }
    }
    for (uint16_t cell = 0x21; cell <= 0x7E; ++cell) {
        EXPECT_TRUE(blank(kanji(static_cast<uint16_t>(0x2F00 | cell)))) << "row 2Fh is unassigned";
    }
    EXPECT_TRUE(blank(kanji(0x4F7E))) << "after 4F53h";
}

// Exact patterns pin orientation (bit 7 left, first byte top) and the baseline placement.
TEST(FontRom, LetterAIsUprightAndOnTheBaseline) {
    const std::vector<uint8_t> want = {0x00, 0x10, 0x10, 0x28, 0x28, 0x28, 0x44, 0x44,
                                       0x44, 0x7C, 0x82, 0x82, 0x82, 0x82, 0x00, 0x00};
    EXPECT_EQ(bytes(ank('A')), want);
}

TEST(FontRom, DescenderReachesTheBottomLines) {
    const auto g = ank('g');
    EXPECT_NE(g[14] | g[15], 0) << "the descender of g belongs below the baseline";
    EXPECT_EQ(ank('A')[14] | ank('A')[15], 0);
}

TEST(FontRom, SingleByteSetIsJisX0201) {
    // 0x5C is the yen sign: two arms meeting over a stem with two cross bars.
    const std::vector<uint8_t> yen = {0x82, 0x82, 0x44, 0x44, 0x44, 0x28, 0x28, 0xFE,
                                      0x10, 0xFE, 0x10, 0x10, 0x10, 0x10, 0x00, 0x00};
    EXPECT_EQ(bytes(ank(0x5C)), yen);
    // 0x7E is the overline: the top line only.
    const auto overline = ank(0x7E);
    EXPECT_EQ(overline[0], 0xFF);
    EXPECT_TRUE(std::all_of(overline.begin() + 1, overline.end(), [](uint8_t b) { return b == 0; }));
    for (unsigned c = 0xA1; c <= 0xDF; ++c) {
        EXPECT_FALSE(blank(ank(static_cast<uint8_t>(c)))) << "katakana " << std::hex << c;
    }
    EXPECT_NE(bytes(ank(0xB1)), bytes(ank(0xB2)));
}

TEST(FontRom, ControlCodesAreBlank) {
    for (unsigned c : {0x00u, 0x01u, 0x0Du, 0x1Fu, 0x7Fu, 0xA0u}) {
        EXPECT_TRUE(blank(ank(static_cast<uint8_t>(c)))) << std::hex << c;
    }
    EXPECT_TRUE(blank(ank(' ')));
}

TEST(FontRom, GraphicCodesAreDrawnExactlyWhereListed) {
    for (unsigned c = 0x80; c <= 0xFF; ++c) {
        if (c >= 0xA0 && c < 0xE0) continue;
        const bool listed = ank_graphic_unicode(static_cast<uint8_t>(c)).has_value();
        EXPECT_EQ(!blank(ank(static_cast<uint8_t>(c))), listed) << std::hex << c;
    }
    EXPECT_TRUE(std::ranges::all_of(ank(0x88), [](uint8_t b) { return b == 0xFF; })) << "full block";
    // Horizontal and vertical lines run edge to edge, so neighbouring cells join.
    EXPECT_EQ(ank(0x96)[7], 0xFF);
    EXPECT_TRUE(std::ranges::all_of(ank(0x97), [](uint8_t b) { return b == 0x10; }));
    // The lower half block fills lines 8-15.
    const auto half = ank(0x84);
    EXPECT_EQ(half[7], 0x00);
    EXPECT_EQ(half[8], 0xFF);
}

TEST(FontRom, KanjiIsUprightAndTwoBytesWide) {
    // 亜 (JIS 0x3021), line by line: left byte, right byte.
    const std::array<uint16_t, 16> lines = {0x0000, 0x3FFF, 0x0220, 0x0220, 0x0220, 0x1FFC, 0x1224, 0x1224,
                                            0x1224, 0x1224, 0x1FFC, 0x0220, 0x0220, 0x0220, 0x7FFF, 0x0000};
    std::vector<uint8_t> want;
    for (uint16_t line : lines) {
        want.push_back(static_cast<uint8_t>(line >> 8));
        want.push_back(static_cast<uint8_t>(line & 0xFF));
    }
    EXPECT_EQ(bytes(kanji(0x3021)), want);
    EXPECT_FALSE(blank(kanji(0x2422))) << "あ";
    EXPECT_FALSE(blank(kanji(0x7424))) << "the last kanji of level 2";
    EXPECT_NE(bytes(kanji(0x467C)), bytes(kanji(0x4B5C))) << "日 and 本";
}

TEST(FontRom, InvalidOrMissingKanjiAreBlank) {
    constexpr uint16_t kCodes[] = {0x0000, 0x0041, 0x2120, 0x217F, 0x2021, 0x7F21, 0x7E7F, 0x8140, 0xA1A1, 0xFFFF,
                                   // valid codes the font has no glyph for
                                   0x2921, 0x2D21, 0x7E7E};
    for (uint16_t jis : kCodes) {
        EXPECT_TRUE(blank(kanji(jis))) << std::hex << jis;
    }
}

struct HalfWidthCase {
    uint16_t jis;
    bool half;
    int ank;  // the single-byte code whose pattern it shows; -1 = blank
};

TEST(FontRom, HalfWidthRowsShowSingleBytePatterns) {
    constexpr HalfWidthCase kCases[] = {
        {0x2921, true, 0x21},  {0x2941, true, 'A'},   {0x295C, true, 0x5C}, {0x297E, true, 0x7E},
        {0x2A21, true, 0xA1},  {0x2A31, true, 0xB1},  {0x2A5F, true, 0xDF}, {0x2A7C, true, 0xFC},
        {0x2B21, true, -1},    {0x2B7E, true, -1},    {0x2920, false, -1},  {0x297F, false, -1},
        {0x2B7F, false, -1},   {0x2A00, false, -1},   {0x2821, false, -1},  {0x2C21, false, -1},
        {0x0041, false, -1},
    };
    for (const HalfWidthCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.jis);
        EXPECT_EQ(is_half_width(c.jis), c.half);
        if (c.ank < 0) {
            EXPECT_TRUE(blank(half_width(c.jis)));
        } else {
            EXPECT_EQ(bytes(half_width(c.jis)), bytes(ank(static_cast<uint8_t>(c.ank))));
            EXPECT_FALSE(blank(half_width(c.jis)));
        }
    }
}

}  // namespace
}  // namespace pc98::font
