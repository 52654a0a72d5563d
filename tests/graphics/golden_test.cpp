// One picture of everything the graphics ROM and the blitters draw, compared pixel for pixel
// with the kept golden image. UPDATE_GOLDEN=1 rewrites the golden image after a meant change.
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/dump.h"
#include "machine/renderer.h"
#include "screen/blitter.h"

#ifndef GOLDEN_DIR
#error "GOLDEN_DIR names the folder of the golden images"
#endif

namespace game::testing {
namespace {

using GoldenTest = GraphicsFixture;

// A 32 x 24 colour bitmap: rings of colours 1-15 round a hole of colour 0, colour 0 outside.
std::vector<uint8_t> rings() {
    constexpr int w = 32, h = 24, bpl = 4;
    std::vector<uint8_t> b(4 + 4 * bpl * h);
    b[0] = w;
    b[2] = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d2 = (x - 15) * (x - 15) + (y - 11) * (y - 11) * 2;
            const int c = d2 < 16 ? 0 : d2 < 256 ? 1 + d2 / 18 : 0;
            for (int p = 0; p < 4; ++p)
                if (c & (1 << p)) b[4 + size_t(p * bpl * h + y * bpl + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return b;
}

void draw_everything() {
    std::array<uint8_t, 8> dither{}, stripes{};
    const int16_t n = make_tile_pattern(dither.data(), 10, 12);
    make_tile_pattern(stripes.data(), 9, 9);
    stripes = {0xF0, 0x00, 0xF0, 0x0F, 0x0F, 0xF0, 0x0F, 0x00};  // a coarser two-row tile

    // Lines in four styles, a fan of lines, boxes plain and styled, filled and tiled boxes.
    const int16_t styles[] = {static_cast<int16_t>(0xFFFF), static_cast<int16_t>(0xF0F0), static_cast<int16_t>(0xAAAA),
                              static_cast<int16_t>(0xFF18)};
    for (int i = 0; i < 4; ++i)
        graphics_line(10, static_cast<int16_t>(10 + 6 * i), 110, static_cast<int16_t>(10 + 6 * i), static_cast<int16_t>(1 + i), 0, 1, styles[i]);
    for (int i = 0; i < 8; ++i)
        graphics_line(120, 40, static_cast<int16_t>(120 + 12 * i), 10, static_cast<int16_t>(1 + i), 0, 0);
    graphics_line(230, 10, 290, 50, 7, 1, 0);
    graphics_line(300, 10, 360, 50, 3, 1, 1, static_cast<int16_t>(0xCCCC));
    graphics_line(370, 10, 430, 50, 2, 2, 1, 14);
    graphics_line(440, 10, 500, 50, 15, 2, 2, 0, n, dither.data());
    graphics_line(510, 10, 630, 50, 4, 2, 2, 0, 8, stripes.data());

    // Circles and ellipses: outline, arc, closed arc, filled, filled sector, tiled.
    graphics_circle(40, 100, 30, 30, 7, 0);
    graphics_circle(120, 100, 40, 20, 6, 0);
    graphics_circle(200, 100, 30, 30, 5, 0x15, 230, 100, 170, 70);
    graphics_circle(270, 100, 30, 20, 4, 0x1F, 270, 60, 240, 110);
    graphics_circle(340, 100, 30, 30, 3, 0x20, 0, 0, 0, 0, 11);
    graphics_circle(410, 100, 30, 20, 2, 0x3F, 440, 90, 420, 130, 13);
    graphics_circle(480, 100, 30, 30, 1, 0x60, 0, 0, 0, 0, n, dither.data());
    graphics_circle(570, 100, 50, 30, 15, 0x7F, 500, 80, 560, 140, 8, stripes.data());

    // Paint: two overlapping rings filled solid up to their border, and a triangle tiled.
    graphics_circle(60, 190, 35, 35, 9, 0);
    graphics_circle(100, 190, 35, 35, 9, 0);
    graphics_paint(80, 190, 12, 9);
    graphics_paint(40, 190, 14, 9);
    graphics_line(200, 160, 300, 230, 10, 0, 0);
    graphics_line(300, 230, 150, 220, 10, 0, 0);
    graphics_line(150, 220, 200, 160, 10, 0, 0);
    graphics_paint_tile(210, 200, n, dither.data(), 10);
    // A fill in a view window: stops at the window's edge.
    graphics_view(330, 160, 420, 230, 255, 255);
    graphics_circle(375, 195, 50, 50, 6, 0);
    graphics_paint(375, 195, 5, 6);
    graphics_view(0, 0, 639, 399, 255, 255);

    // The six raster modes of a colour bitmap and of font text, each over the same background.
    const auto bmp = rings();
    for (int mode = 0; mode < 6; ++mode) {
        const int16_t x = static_cast<int16_t>(10 + 105 * mode);
        graphics_line(x, 250, static_cast<int16_t>(x + 95), 395, 8, 2, 2, 0, n, dither.data());
        graphics_line(static_cast<int16_t>(x + 10), 255, static_cast<int16_t>(x + 40), 300, 4, 2, 1, 4);
        put_bitmap(static_cast<int16_t>(x + 3), 258, bmp.data(), static_cast<int16_t>(mode));
        put_bitmap(static_cast<int16_t>(x + 45), 270, bmp.data(), static_cast<int16_t>(mode));
        draw_font_text(static_cast<int16_t>(x + 3), 305, 1, 1, 0, 15, static_cast<int16_t>(mode), "Ab\x88\xa4", 0);
        draw_font_text(static_cast<int16_t>(x + 3), 325, 2, 2, 0, 14, static_cast<int16_t>(mode), "Z", 2);
        draw_font_text(static_cast<int16_t>(x + 25), 325, 0, 0, 0, 13, static_cast<int16_t>(mode), "half", 1);
        draw_font_text(static_cast<int16_t>(x + 25), 335, 1, 0, 0, 12, static_cast<int16_t>(mode), "flat", 0);
        draw_font_text(static_cast<int16_t>(x + 75), 390, 1, 1, 1, 11, static_cast<int16_t>(mode), "Up\x88\xa4", 0);
    }
}

TEST_F(GoldenTest, EveryShapeAndRasterMode) {
    fill_page(0, 0);
    m().state().console.cursor_shown = 0;  // the picture is of the graphics alone
    draw_everything();
    std::vector<uint32_t> frame(pc98::kFramePixels);
    pc98::render_frame(m().state(), pc98::FrameSpan(frame.data(), pc98::kFramePixels));

    const std::string golden = std::string(GOLDEN_DIR) + "/shapes.png";
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(pc98::host::write_png(golden, frame, 640, 400));
        GTEST_SKIP() << "rewrote " << golden;
    }
    int w = 0, h = 0;
    const std::vector<uint32_t> want = pc98::host::read_png(golden, w, h);
    ASSERT_EQ(w, 640) << "missing or damaged " << golden << " (UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(h, 400);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if ((frame[i] | 0xFF000000u) != (want[i] | 0xFF000000u) && differ++ == 0) first = i;
    if (differ) {
        const std::string actual = ::testing::TempDir() + "shapes_actual.png";
        pc98::host::write_png(actual, frame, 640, 400);
        FAIL() << differ << " pixels differ, the first at (" << first % 640 << ", " << first / 640 << "); this run drew "
               << actual;
    }
}

}  // namespace
}  // namespace game::testing
