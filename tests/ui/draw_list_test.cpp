// Drawing lists: the commands as they land in the graphics planes, their lengths and stops.
#include <array>
#include <vector>

#include "screen/graphics.h"
#include "shell/windows.h"
#include "ui/decoration.h"
#include "ui_fixture.h"

namespace game {
namespace {

using testing::UiTest;

class DrawListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        graphics_color(0, 0, 7, 2);  // 16 colours
        draw_tables = DrawTables{};
    }
    // The colours of a row of pixels.
    std::vector<int> row(int x1, int x2, int y) {
        std::vector<int> out;
        for (int x = x1; x <= x2; ++x) out.push_back(pixel(x, y));
        return out;
    }
    std::vector<int> column(int x, int y1, int y2) {
        std::vector<int> out;
        for (int y = y1; y <= y2; ++y) out.push_back(pixel(x, y));
        return out;
    }
};

TEST_F(DrawListTest, TheSystemMenuDecorationIsADitheredBoxInARedBorderWithABlueFrame) {
    EXPECT_EQ(draw_decoration_at_origin(&system_menu_decoration), 0);
    // Left edge of the box at 520, the frame at 524, the dither between; nothing outside.
    EXPECT_EQ(pixel(519, 150), 0);
    EXPECT_EQ(pixel(520, 150), 2);
    EXPECT_EQ(pixel(524, 150), 1);
    EXPECT_EQ(pixel(634, 228), 2);
    EXPECT_EQ(pixel(635, 228), 0);
    // Two neighbouring pixels inside hold the two colours, and the next row swaps them.
    const int a = pixel(560, 150), b = pixel(561, 150);
    EXPECT_TRUE((a == 5 && b == 6) || (a == 6 && b == 5)) << a << " " << b;
    EXPECT_EQ(pixel(560, 151), b);
    EXPECT_EQ(row_text(6).substr(69), "システム");
    EXPECT_EQ(row_text(12).substr(69), "戻る");
}

TEST_F(DrawListTest, AMaskRepeatsALineDownwardsOrToTheRightAndCountsItsWord) {
    // Mask 05h: the first and third of eight lines, solid; the next command still runs.
    const std::array<uint16_t, 14> list = {
        draw_head(1, 3, 0, kDrawMask), 10, 20, 60, 20, 0x05,
        draw_head(1, 4, 0, kDrawMask), 100, 20, 100, 60, 0x05,
        draw_head(1, 7), 0,  // truncated: stops the list
    };
    EXPECT_EQ(run_draw_list(0, 0, list), 13);
    EXPECT_EQ(column(30, 19, 23), (std::vector<int>{0, 3, 0, 3, 0}));
    EXPECT_EQ(row(99, 103, 40), (std::vector<int>{0, 4, 0, 4, 0}));
}

TEST_F(DrawListTest, AMaskedBoxNestsAndAStyledLineDashes) {
    const std::array<uint16_t, 15> list = {
        draw_head(2, 6, 0, kDrawMask), 200, 200, 260, 260, 0x03,
        draw_head(1, 2, 0, kDrawStyle), 200, 300, 231, 300, 0xF0F0,
        0,
    };
    EXPECT_EQ(run_draw_list(0, 0, list), 0);
    EXPECT_EQ(row(199, 203, 230), (std::vector<int>{0, 6, 6, 0, 0}));
    const std::vector<int> dashes = row(200, 215, 300);
    EXPECT_EQ(std::count(dashes.begin(), dashes.end(), 2), 8) << "half of the pixels";
}

TEST_F(DrawListTest, AStoppingTypeGivesItsWordPositionPlusOne) {
    struct Case {
        std::vector<uint16_t> list;
        uint16_t want;
    };
    const Case kCases[] = {
        {{draw_head(3, 1), 0, 0, 5, 5, draw_head(25, 1), 0, 0, 0, 0, 0}, 6},
        {{draw_head(31, 1), 1, 2}, 1},
        {{draw_head(18, 1), 1, 2, 3, 4, 5, 6, draw_head(20, 0), 0}, 8},
        {{draw_head(4, 1), 50, 50, 5, 0}, 0},
        {{draw_head(4, 1), 50, 50, 5}, 0},  // no end word: the list ends with its words
        {{draw_head(3, 1), 0, 0}, 1},       // a command longer than what is left stops
        {{draw_head(3, 1, 0, kDrawPattern), 0, 0, 5, 5}, 1},
    };
    for (const Case& c : kCases) {
        // An exact-size copy, so that a read past the list's end shows under the sanitizer.
        const std::vector<uint16_t> exact(c.list.begin(), c.list.end());
        EXPECT_EQ(run_draw_list(0, 0, exact), c.want) << exact.size();
        EXPECT_EQ(run_draw_list(3, 4, exact), c.want) << "translated, " << exact.size();
    }
}

TEST_F(DrawListTest, DrawDecorationTranslatesLabelsByCellsAndCommandsByPixels) {
    static constexpr TextLabel kLabels[] = {{1, 1, 7, "AB"}, {0, 0, 0, nullptr}};
    static constexpr std::array<uint16_t, 22> kCommands = {
        draw_head(3, 5, 5), 0, 0, 9, 9,                  // filled box
        draw_head(6, 3), 50, 50, 10, 60, 50, 50, 60,    // arc: the end points move, the radius not
        draw_head(2, 4), 200, 200, 240, 240,             // a box, then a paint inside it
        draw_head(14, 4, 6), 220, 220,
        0,
    };
    const Decoration d{25, 16, 4096, nullptr, {}, {}, {}, {}, kLabels, kCommands};
    EXPECT_EQ(draw_decoration(100, 40, &d), 0);
    EXPECT_EQ(row_text(3), "             AB") << "column 100/8 + 1, row 40/16 + 1";
    EXPECT_EQ(pixel(100, 40), 5);
    EXPECT_EQ(pixel(109, 49), 5);
    EXPECT_EQ(pixel(110, 49), 0);
    EXPECT_EQ(pixel(99, 40), 0);
    EXPECT_EQ(pixel(300, 240), 4);
    EXPECT_EQ(pixel(320, 260), 6) << "the paint point moved with the box";
    EXPECT_EQ(pixel(299, 260), 0);
}

TEST_F(DrawListTest, ASymbolIsScaledIntoItsRectangleAndMayBeRecoloured) {
    // An 11 x 11 grid: a filled box over the whole grid, and a point box at its centre.
    static constexpr std::array<uint16_t, 11> kGlyph = {
        draw_head(3, 2, 2), 0, 0, 10, 10,
        draw_head(3, 7, 7), 5, 5, 5, 5,
        0,
    };
    static const std::array<Symbol, 1> kSymbols = {Symbol{11, 11, kGlyph}};
    draw_tables.current_symbols = kSymbols;
    const std::array<uint16_t, 7> plain = {draw_head(19, 1), 0, 0, 100, 50, 0, 0};
    EXPECT_EQ(run_draw_list(0, 0, plain), 0);
    EXPECT_EQ(pixel(100, 50), 2) << "scaled by 10 and 5";
    EXPECT_EQ(pixel(101, 50), 0);
    EXPECT_EQ(pixel(100, 51), 0);
    EXPECT_EQ(pixel(50, 25), 7) << "the centre point lands at 5 x 10, 5 x 5";

    // Bit 4 of the head recolours every command with the symbol's colour; the origin moves too.
    const std::array<uint16_t, 7> recoloured = {draw_head(19, 3, 1), 200, 200, 300, 250, 0, 0};
    EXPECT_EQ(run_draw_list(0, 0, recoloured), 0);
    EXPECT_EQ(pixel(200, 200), 3);
    EXPECT_EQ(pixel(250, 225), 3);

    // Unknown symbols and one-cell grids draw nothing and keep the list going.
    static const std::array<Symbol, 2> kOdd = {Symbol{11, 11, kGlyph}, Symbol{1, 1, kGlyph}};
    draw_tables.current_symbols = kOdd;
    const std::array<uint16_t, 13> odd = {draw_head(19, 1), 400, 0, 500, 50, 7,
                                          draw_head(19, 1), 400, 0, 500, 50, 1, 0};
    EXPECT_EQ(run_draw_list(0, 0, odd), 0);
}

TEST_F(DrawListTest, PatternsComeFromTheDitherOrTheTileTable) {
    // A tile of colour 4 (plane bit 2) in 16-colour layout: 8 rows of 4 plane bytes.
    static constexpr std::array<uint8_t, 32> kTiles = [] {
        std::array<uint8_t, 32> tiles{};
        for (size_t r = 0; r < 8; ++r) tiles[r * 4 + 2] = 0xFF;
        return tiles;
    }();
    static constexpr std::array<uint16_t, 14> kCommands = {
        draw_head(3, 1, 0, kDrawPattern), 0, 0, 15, 15, 256,
        draw_head(3, 1, 0, kDrawPattern), 20, 0, 35, 15, 256 + 5,  // past the table: nothing
        0, 0,
    };
    const Decoration d{25, 16, 4096, nullptr, kTiles, {}, {}, {}, nullptr, kCommands};
    EXPECT_EQ(draw_decoration_at_origin(&d), 0);
    EXPECT_EQ(draw_tables.current_tile_size, 32);
    EXPECT_EQ(pixel(7, 7), 4);
    EXPECT_EQ(pixel(0, 0), 1) << "border";
    EXPECT_EQ(pixel(27, 7), 0);
}

TEST_F(DrawListTest, EveryCommandTypeReadsItsOwnLength) {
    // Each type once, with and without its optional words; a filled box at the end lands only
    // if every command before it advanced by its right length.
    static constexpr std::array<uint8_t, 4 + 3> kMask = {8, 0, 1, 0, 0xF0, 0, 0};  // 8 x 1, left half
    static constexpr std::array<uint8_t, 4 + 4> kColour = {8, 0, 1, 0, 0xFF, 0x00, 0xFF, 0x00};  // colour 5, four planes
    static const std::array<const uint8_t*, 2> kBitmaps = {kMask.data(), kColour.data()};
    static const std::array<const char*, 1> kStrings = {"A"};
    draw_tables.current_bitmaps = kBitmaps;
    draw_tables.current_strings = kStrings;
    static constexpr std::array<uint16_t, 6> kLine = {draw_head(1, 1), 0, 0, 1, 1, 0};
    static const std::array<Symbol, 1> kSymbols = {Symbol{2, 2, kLine}};
    draw_tables.current_symbols = kSymbols;
    const std::vector<uint16_t> list = {
        draw_head(1, 1), 0, 0, 5, 0,
        draw_head(1, 1, 0, kDrawStyle), 0, 2, 5, 2, 0xAAAA,
        draw_head(1, 1, 0, kDrawMask | kDrawStyle), 0, 4, 5, 4, 0x01, 0xFFFF,
        draw_head(2, 1, 0, kDrawMask), 10, 10, 20, 20, 0x01,
        draw_head(3, 1, 2), 30, 10, 40, 20,
        draw_head(3, 1, 0, kDrawPattern), 50, 10, 60, 20, 0x12,
        draw_head(4, 1), 100, 100, 10,
        draw_head(5, 1, 2), 140, 100, 10,
        draw_head(5, 1, 0, kDrawPattern), 180, 100, 10, 0x34,
        draw_head(6, 1), 220, 100, 10, 230, 100, 220, 90,
        draw_head(7, 1), 260, 100, 10, 270, 100, 260, 90,
        draw_head(8, 1, 3), 300, 100, 10, 310, 100, 300, 90,
        draw_head(8, 1, 0, kDrawPattern), 340, 100, 10, 350, 100, 340, 90, 0x12,
        draw_head(9, 1), 100, 150, 10, 5,
        draw_head(10, 1, 2), 140, 150, 10, 5,
        draw_head(10, 1, 0, kDrawPattern), 180, 150, 10, 5, 0x34,
        draw_head(11, 1), 220, 150, 10, 5, 230, 150, 220, 145,
        draw_head(12, 1), 260, 150, 10, 5, 270, 150, 260, 145,
        draw_head(13, 1, 3), 300, 150, 10, 5, 310, 150, 300, 145,
        draw_head(13, 1, 0, kDrawPattern), 340, 150, 10, 5, 350, 150, 340, 145, 0x12,
        draw_head(2, 9), 400, 100, 420, 120,
        draw_head(14, 9, 4), 410, 110,
        draw_head(2, 9), 430, 100, 450, 120,
        draw_head(14, 9, 0, kDrawPattern), 440, 110, 0x44,
        draw_head(15, 3, 0), 0, 300, 0,
        draw_head(16, 0, 0), 16, 300, 1,
        draw_head(17, 7, 0), 40, 300, 0x1100, 0,
        draw_head(17, 7, 0, kDrawStyle), 60, 300, 0x1100, 0,
        draw_head(18, 1), 1, 2, 3, 4, 5, 6,
        draw_head(19, 2), 500, 300, 510, 310, 0,
        draw_head(3, 11, 11), 600, 380, 609, 389,
        0,
    };
    EXPECT_EQ(run_draw_list(0, 0, list), 0);
    EXPECT_EQ(pixel(605, 385), 11) << "the last command";
    EXPECT_EQ(pixel(410, 110), 4) << "paint inside its box";
    EXPECT_EQ(pixel(445, 115), 4) << "tile paint of colours 4 and 4";
    EXPECT_EQ(pixel(140, 100), 2) << "filled circle";
    EXPECT_EQ(pixel(140, 150), 2) << "filled ellipse";
    EXPECT_EQ(pixel(0, 300), 3) << "mask bitmap in colour 3";
    EXPECT_EQ(pixel(4, 300), 0);
    EXPECT_EQ(pixel(16, 300), 5) << "colour bitmap";
    EXPECT_EQ(pixel(510, 310), 1) << "the symbol's line scaled by 10";
    int lit = 0, vertical_lit = 0;
    for (int y = 300; y < 316; ++y)
        for (int x = 40; x < 48; ++x) lit += pixel(x, y) == 7;
    for (int y = 300; y < 316; ++y)
        for (int x = 60; x < 76; ++x) vertical_lit += pixel(x, y) == 7;
    EXPECT_GT(lit, 10) << "font text in its 8 x 16 cell";
    EXPECT_GT(vertical_lit, 10) << "vertical text moved down by 16 - 1 from its y";
}

TEST_F(DrawListTest, TheScreenSettingsSetRowsPaletteAndClearBothScreens) {
    static constexpr std::array<uint16_t, 16> kPalette = {0x000, 0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x111, 0x222,
                                                          0x333, 0x444, 0x555, 0x666, 0x777, 0x888, 0x999, 0xAAA};
    const Decoration d{20, 16, 4096, kPalette.data(), {}, {}, {}, {}, nullptr, {}};
    text_puts_at(0, 0, "gone");
    apply_decoration_screen(&d);
    EXPECT_EQ(text_state.rows, 20);
    EXPECT_EQ(text_state.row_height, 20);
    EXPECT_EQ(palette_shadow[1], 0x123);
    EXPECT_EQ(palette_shadow[15], 0xAAA);
    EXPECT_EQ(sixteen_colour, 1);
    EXPECT_EQ(row_text(0), "");
    apply_decoration_screen(nullptr);  // only clears
    set_text_mode(25, 1);
}

}  // namespace
}  // namespace game
