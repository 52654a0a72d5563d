// The graphics ROM services and the library's wrappers around them.
#include <array>
#include <utility>

#include "fixture.h"
#include "machine/lio.h"
#include "screen/library.h"
#include "screen/region_store.h"

namespace game::testing {
namespace {

using LioTest = GraphicsFixture;

// Goes through the three colour modes, since the mode decides both how many entries exist and how
// large a colour may be. A refused call must return 1 and leave both the machine's palette and
// palette_shadow as they were.
TEST_F(LioTest, PaletteEntryRefusedOutsideTheModeAndStoredInside) {
    graphics_color(0, 0, 7, 0);
    // Selecting the mode also resets the shadow so that each entry holds its own number, which the
    // check of entry 8 below relies on.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette_shadow[size_t(i)], i);
    const auto before = m().state().graphics.palette;
    EXPECT_EQ(set_palette_entry(8, 1), 1);
    // In mode 0 the colour is limited to 0-7 as well as the entry, so a valid entry with colour 8
    // is refused.
    EXPECT_EQ(set_palette_entry(2, 8), 1);
    EXPECT_EQ(set_palette_entry(-1, 1), 1);
    EXPECT_EQ(m().state().graphics.palette, before);
    EXPECT_EQ(palette_shadow[8], 8);

    graphics_color(0, 0, 7, 1);  // 4,096 colours, 8 entries
    // The wider choice of colours adds no entries: 8 is still one too many.
    EXPECT_EQ(set_palette_entry(8, 0x123), 1);
    EXPECT_EQ(set_palette_entry(3, 0x123), 0);
    EXPECT_EQ(m().state().graphics.palette[3], 0x123);

    graphics_color(0, 0, 7, 2);
    // The mode call itself sets this flag, and entry 9, out of range until now, is accepted.
    EXPECT_EQ(sixteen_colour, 1);
    EXPECT_EQ(set_palette_entry(9, 0xABC), 0);
    EXPECT_EQ(palette_shadow[9], 0xABC);
    EXPECT_EQ(m().state().graphics.palette[9], 0xABC);
}

TEST_F(LioTest, TilePatterns) {
    struct Case {
        int a, b, sixteen;
        std::array<uint8_t, 8> want;
        int length;
    };
    // A tile is two screen lines, each with one byte per plane. For 5 and 6 the first line is AAh,
    // 55h, FFh: even columns have planes 0 and 2 set, which is colour 5, and odd columns planes 1
    // and 2, which is 6. The second line swaps them, giving a checkerboard.
    constexpr Case kCases[] = {
        {5, 6, 0, {0xAA, 0x55, 0xFF, 0x55, 0xAA, 0xFF}, 6},
        {5, 5, 0, {0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF}, 6},
        {9, 9, 1, {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF}, 8},
        {8, 1, 1, {0x55, 0x00, 0x00, 0xAA, 0xAA, 0x00, 0x00, 0x55}, 8},
        {0, 0, 1, {}, 8},
    };
    for (const Case& c : kCases) {
        // The flag decides whether a line of the tile has three or four plane bytes, and so
        // whether the length is 6 or 8.
        sixteen_colour = static_cast<int16_t>(c.sixteen);
        std::array<uint8_t, 8> buf{};
        EXPECT_EQ(make_tile_pattern(buf.data(), static_cast<int16_t>(c.a), static_cast<int16_t>(c.b)), c.length)
            << c.a << "," << c.b;
        // Compares all eight bytes, so with three planes the last two must still hold the zeros
        // they started with.
        EXPECT_EQ(buf, c.want) << c.a << "," << c.b;
    }
}

TEST_F(LioTest, CopyPageRectCopiesWholeByteColumns) {
    // The source varies by plane and column and reaches one line and two columns past the
    // rectangle, so copying too much would show.
    for (int p = 0; p < 4; ++p)
        for (int y = 10; y <= 12; ++y)
            for (int col = 0; col < 4; ++col) byte(1, p, y * 80 + col) = static_cast<uint8_t>(0x10 * p + col + 1);
    // Pixels 3 to 12 lie in byte columns 0 and 1, and x = 17 lies in column 2. Whole bytes
    // therefore go to columns 2 and 3, with no shift by the odd pixels.
    copy_page_rect(1, 3, 10, 12, 11, 0, 17, 100, 0x0F);
    for (int p = 0; p < 4; ++p) {
        for (int line = 0; line < 2; ++line) {
            EXPECT_EQ(byte(0, p, (100 + line) * 80 + 2), 0x10 * p + 1);
            EXPECT_EQ(byte(0, p, (100 + line) * 80 + 3), 0x10 * p + 2);
            EXPECT_EQ(byte(0, p, (100 + line) * 80 + 4), 0);  // column 2 of the source is not copied
        }
        EXPECT_EQ(byte(0, p, 102 * 80 + 2), 0);  // nor line 12
    }
    // The copy reads one page and writes another, and has to leave page 0 selected for whatever
    // draws next.
    EXPECT_EQ(m().state().graphics.access_page, 0);
}

TEST_F(LioTest, LineStyleAndBoxes) {
    // Both end points belong to the line, so 10 to 25 is sixteen pixels.
    graphics_line(10, 5, 25, 5, 3, 0, 0);
    for (int x = 10; x <= 25; ++x) EXPECT_EQ(pixel(x, 5), 3);
    EXPECT_EQ(pixel(9, 5), 0);
    EXPECT_EQ(pixel(26, 5), 0);

    graphics_line(10, 7, 25, 7, 4, 0, 1, static_cast<int16_t>(0xF0F0));
    // The style is used from its top bit down: F0F0h draws x = 10 to 13, skips 14 to 17 and draws
    // again from 18. Skipped pixels keep the background.
    for (int x = 10; x <= 25; ++x) EXPECT_EQ(pixel(x, 7), ((x - 10) / 4) % 2 == 0 ? 4 : 0) << x;

    graphics_line(100, 100, 120, 110, 7, 1, 0);
    // The box is 21 by 11 pixels. Two full rows of 21 and two sides of 9, without the corners
    // already counted, make 60.
    EXPECT_EQ(count(7, 100, 100, 120, 110), 2 * 21 + 2 * 9);
    EXPECT_EQ(pixel(110, 105), 0);

    graphics_line(200, 100, 220, 110, 2, 2, 1, 5);
    EXPECT_EQ(pixel(210, 105), 5);
    EXPECT_EQ(pixel(200, 105), 2);
    EXPECT_EQ(pixel(220, 110), 2);
    // The fill covers only what lies inside the border, 21 - 2 by 11 - 2 pixels.
    EXPECT_EQ(count(5, 200, 100, 220, 110), 19 * 9);
}

TEST_F(LioTest, TiledBoxRepeatsTheTileOnScreenLines) {
    std::array<uint8_t, 8> tile{};
    const int16_t n = make_tile_pattern(tile.data(), 5, 6);
    graphics_line(16, 20, 47, 29, 2, 2, 2, 0, n, tile.data());
    // The expected colour is worked out from screen coordinates: (17, 21) adds up to 38, which is
    // even, so it is 5, and its right neighbour is 6.
    for (int y = 21; y <= 28; ++y)
        for (int x = 17; x <= 46; ++x) EXPECT_EQ(pixel(x, y), ((x + y) % 2 == 0) ? 5 : 6) << x << "," << y;
    EXPECT_EQ(pixel(16, 25), 2);
}

TEST_F(LioTest, DitheredBoxInEightColours) {
    // The system menu's box: the dither of colours 5 and 6 in a three-plane tile, bordered in 2.
    graphics_color(0, 0, 7, 0);
    // The tile has to be made after the change of mode, because with 16 colours it would have four
    // bytes a line and be read wrongly as three planes.
    std::array<uint8_t, 8> tile{};
    const int16_t n = make_tile_pattern(tile.data(), 5, 6);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(graphics_line(100, 50, 140, 60, 2, 2, 2, 0, n, tile.data()), 0);
    for (int y = 51; y <= 59; ++y)
        for (int x = 101; x <= 139; ++x) ASSERT_EQ(pixel(x, y), ((x + y) % 2 == 0) ? 5 : 6) << x << "," << y;
    // The border is complete, 2 x 41 + 2 x 9 = 100 pixels, so the tile did not overwrite it.
    EXPECT_EQ(count(2, 100, 50, 140, 60), 2 * 41 + 2 * 9);
    EXPECT_EQ(graphics_line(0, 0, 10, 10, 1, 2, 2, 0, 2, tile.data()), 5);  // a tile shorter than a row
}

TEST_F(LioTest, DrawingIsClippedToTheViewWindow) {
    // Both ends are inclusive, so the window is 100 by 50 pixels.
    graphics_view(100, 100, 199, 149, 255, 255);
    graphics_line(0, 0, 639, 399, 1, 2, 1, 3);
    // Counted before the next line is drawn, because that line replaces 50 of these pixels.
    EXPECT_EQ(count(3), 100 * 50);
    EXPECT_EQ(count(1), 0);  // the border lies outside the view
    graphics_line(150, 0, 150, 399, 2, 0, 0);
    EXPECT_EQ(count(2), 50);
    // The rows above and below the window, 100 and 250 of them, are still blank over their full
    // width.
    EXPECT_EQ(count(0, 0, 0, 639, 99) + count(0, 0, 150, 639, 399), 640 * 100 + 640 * 250);
}

TEST_F(LioTest, FarOffCoordinatesClip) {
    // The distance between these ends is 65,535, more than a signed 16-bit value holds, so the
    // clipping has to work in wider numbers. The line has slope 1 and passes through (200, 200).
    graphics_line(-32768, -32768, 32767, 32767, 1, 0, 0);
    EXPECT_EQ(pixel(200, 200), 1);
    graphics_line(-32768, -32768, 32767, 32767, 2, 2, 0);
    EXPECT_EQ(count(2), 640 * 400);
    // An outline this large around the centre of the screen lies wholly outside it, and the
    // ellipse after it is far off as well.
    graphics_circle(320, 200, 32767, 32767, 3, 0);
    graphics_circle(-30000, 30000, 32767, 100, 3, 0x3F, 0, 0, 0, 0, 4);
    // Negative radii are accepted. The 4 found at the centre comes from this call, as the ellipse
    // before it never reaches the screen.
    graphics_circle(320, 200, -5, -5, 3, 0x20, 0, 0, 0, 0, 4);
    EXPECT_EQ(pixel(320, 200), 4);
    // A start point outside the view is no error: the result is 0 and nothing is painted, as the
    // count of colour 5 confirms.
    EXPECT_EQ(graphics_paint(-5, 1000, 5, 3), 0);
    EXPECT_EQ(graphics_paint(32767, -32768, 5, 3), 0);
    EXPECT_EQ(count(5), 0);
}

TEST_F(LioTest, CirclesArcsAndSectors) {
    graphics_circle(100, 100, 10, 10, 1, 0);
    // The four extreme points show that the radius is exact in each direction.
    for (auto [x, y] : {std::pair{110, 100}, {90, 100}, {100, 90}, {100, 110}}) EXPECT_EQ(pixel(x, y), 1) << x << "," << y;
    EXPECT_EQ(pixel(100, 100), 0);

    graphics_circle(200, 100, 20, 5, 2, 0);  // ellipse
    EXPECT_EQ(pixel(220, 100), 2);
    EXPECT_EQ(pixel(200, 95), 2);
    EXPECT_EQ(pixel(200, 94), 0);

    // A quarter from angle 0 counter-clockwise to straight up.
    graphics_circle(300, 100, 10, 10, 3, 0x15, 330, 100, 300, 50);
    EXPECT_EQ(pixel(310, 100), 3);
    EXPECT_EQ(pixel(300, 90), 3);
    EXPECT_EQ(count(3, 290, 101, 310, 111), 0);
    EXPECT_EQ(count(3, 290, 90, 299, 100), 0);
    // The arc alone has no radii, so the line from the centre to its start stays blank. The next
    // call adds them.
    EXPECT_EQ(pixel(305, 100), 0);

    graphics_circle(400, 100, 10, 10, 4, 0x1F, 430, 100, 400, 50);
    EXPECT_EQ(pixel(405, 100), 4);  // the radius to the start
    EXPECT_EQ(pixel(400, 95), 4);   // and to the end
    // The closed sector is an outline, so its inside is still blank.
    EXPECT_EQ(pixel(404, 96), 0);

    graphics_circle(500, 100, 10, 10, 4, 0x3F, 530, 100, 500, 50, 6);
    EXPECT_EQ(pixel(504, 96), 6);
    // This point mirrors (504, 96) through the centre. It is inside the circle but outside the
    // sector, so the fill must not reach it.
    EXPECT_EQ(pixel(496, 104), 0);
    EXPECT_EQ(pixel(505, 100), 4);

    graphics_circle(100, 200, 10, 6, 1, 0x20, 0, 0, 0, 0, 5);
    EXPECT_EQ(pixel(100, 200), 5);
    EXPECT_EQ(pixel(110, 200), 1);
    EXPECT_EQ(pixel(100, 206), 1);
    EXPECT_EQ(pixel(111, 200), 0);
}

TEST_F(LioTest, TiledCircleAndSector) {
    std::array<uint8_t, 8> tile{};
    // Both colours are 9, so the tile is one solid colour and the checks do not depend on how it
    // is aligned.
    const int16_t n = make_tile_pattern(tile.data(), 9, 9);
    graphics_circle(100, 100, 10, 10, 1, 0x60, 0, 0, 0, 0, n, tile.data());
    EXPECT_EQ(pixel(100, 100), 9);
    EXPECT_EQ(pixel(110, 100), 1);
    graphics_circle(200, 100, 10, 10, 1, 0x7F, 230, 100, 200, 50, n, tile.data());
    EXPECT_EQ(pixel(204, 96), 9);
    EXPECT_EQ(pixel(196, 104), 0);
}

TEST_F(LioTest, PaintFillsUpToTheBorder) {
    graphics_line(10, 10, 50, 50, 2, 1, 0);
    graphics_line(300, 10, 340, 50, 2, 1, 0);
    EXPECT_EQ(graphics_paint(30, 30, 4, 2), 0);
    // The inside of the border is 11 to 49 each way, 39 by 39. Counting first over the whole page
    // and then inside the box shows that nothing leaked out.
    EXPECT_EQ(count(4), 39 * 39);
    EXPECT_EQ(count(4, 11, 11, 49, 49), 39 * 39);

    std::array<uint8_t, 8> tile{};
    const int16_t n = make_tile_pattern(tile.data(), 5, 6);
    EXPECT_EQ(graphics_paint_tile(320, 30, n, tile.data(), 2), 0);
    EXPECT_EQ(count(5, 301, 11, 339, 49) + count(6, 301, 11, 339, 49), 39 * 39);
    EXPECT_EQ(pixel(301, 11), 5);
    EXPECT_EQ(pixel(302, 11), 6);
    // Painting over the tile again with it stops as well: each pixel is visited once.
    EXPECT_EQ(graphics_paint_tile(320, 30, n, tile.data(), 2), 0);
    // Each outline has 4 x 40 = 160 pixels, and both are whole after three fills.
    EXPECT_EQ(count(2), 4 * 40 * 2);
}

TEST_F(LioTest, PaintStopsCleanlyWhenTheWorkAreaIsFull) {
    // Row 201 alternates border pixels, so painting row 200 finds 320 runs below it: more
    // seeds than the 1,024-byte work area holds.
    for (int col = 0; col < 80; ++col) byte(0, 0, 201 * 80 + col) = 0xAA;
    // Reads the 16 bytes at offset 1600h of the block before painting, so that an overrun can be
    // seen by comparing them afterwards.
    const std::array<uint8_t, 16> block_before = [&] {
        std::array<uint8_t, 16> b{};
        m().read_block(pc98::FarPtr{static_cast<uint16_t>(lio_block_off + 0x1600), lio_block_seg}, b);
        return b;
    }();
    // Running out of room is reported by a nonzero result. Row 200 was painted before that and
    // stays painted.
    EXPECT_NE(graphics_paint(0, 200, 4, 1), 0);
    EXPECT_EQ(count(4, 0, 200, 639, 200), 640);
    std::array<uint8_t, 16> after{};
    m().read_block(pc98::FarPtr{static_cast<uint16_t>(lio_block_off + 0x1600), lio_block_seg}, after);
    EXPECT_EQ(after, block_before);  // nothing written after the work area
}

TEST_F(LioTest, ScreenSelectsAccessAndDisplayedPage) {
    graphics_screen(3, 0, 1, 0x21);
    EXPECT_EQ(m().state().graphics.access_page, 1);
    EXPECT_EQ(m().state().graphics.display_page, 1);
    EXPECT_EQ(m().state().graphics.display_on, 1);
    // Eight pixels of colour 7 fill the first byte of planes 0 to 2, so reading that byte on both
    // pages shows where the drawing went.
    graphics_line(0, 0, 7, 0, 7, 0, 0);
    EXPECT_EQ(byte(1, 0, 0), 0xFF);
    EXPECT_EQ(byte(0, 0, 0), 0x00);
    graphics_screen(3, 0, 0, 0);
    EXPECT_EQ(m().state().graphics.display_on, 0);
    EXPECT_EQ(m().state().graphics.display_page, 0);
}

TEST_F(LioTest, LibraryStartLeavesPageZeroShownAndTheStoreEmpty) {
    screen_library_begin(25, 1);
    // The library start works on more than one page, so the page it leaves selected and shown is
    // checked, not only the store.
    EXPECT_EQ(m().state().graphics.access_page, 0);
    EXPECT_EQ(m().state().graphics.display_page, 0);
    EXPECT_EQ(m().state().graphics.display_on, 1);
    EXPECT_EQ(store_kind, 0);
    EXPECT_EQ(store_pointer, kStoreRegion1);
    // Record number 1 means that no record was in use.
    EXPECT_EQ(save_region(3, 0, 0, 9, 9), 1);
    screen_library_end();
    EXPECT_EQ(m().state().graphics.access_page, 0);
}

TEST_F(LioTest, PointSetPlotsOnePixelInsideTheViewWindowOnly) {
    graphics_view(100, 100, 199, 149, 255, 255);
    // The service is called directly, with its parameters in emulated memory: x and y as words,
    // then the colour as a byte, five bytes in all.
    const pc98::FarPtr block = m().alloc_conventional(5);
    const auto pset = [&](int x, int y, uint8_t colour) {
        // The cast keeps the two's complement bits, so -1 is passed as FFFFh.
        m().write16(block, static_cast<uint16_t>(x));
        m().write16(block + 2, static_cast<uint16_t>(y));
        m().write8(block + 4, colour);
        pc98::Regs r;
        // The service finds the block through DS:BX and returns its status in AH.
        r.ds = block.seg;
        r.bx = block.off;
        pc98::lio::gpset(m(), r);
        return r.ah();
    };
    EXPECT_EQ(pset(150, 120, 0x1B), 0);
    EXPECT_EQ(pixel(150, 120), 11);  // the colour's low four bits
    EXPECT_EQ(count(11), 1);
    // Each of the first four points is one pixel beyond a different edge.
    for (const auto& [x, y] : {std::pair{99, 120}, {200, 120}, {150, 99}, {150, 150}, {-1, -1}}) pset(x, y, 5);
    EXPECT_EQ(count(5), 0);
    // The window's own corners are inside it, so both must be drawn.
    pset(100, 100, 6);
    pset(199, 149, 6);
    EXPECT_EQ(count(6), 2);
}

TEST_F(LioTest, ClearFillsTheViewWindow) {
    graphics_view(8, 8, 15, 9, 3, 255);
    // Comes after the view is set, so the 16 pixels of colour 3 counted below can only come from
    // the clear. The window is 8 by 2 pixels, and 3 is the colour given to graphics_view.
    fill_page(0, 0xFF);
    graphics_clear();
    EXPECT_EQ(count(3), 16);
    EXPECT_EQ(count(15), 640 * 400 - 16);
}

}  // namespace
}  // namespace game::testing
