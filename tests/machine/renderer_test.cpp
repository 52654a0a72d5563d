// What the monitor shows: display areas, the smooth-scroll band, attributes, cursor, pointer.
#include <gtest/gtest.h>

#include <vector>

#include "host/dump.h"
#include "machine/renderer.h"
#include "support/test_machine.h"

namespace pc98 {
namespace {

using testing::TestMachine;

constexpr uint32_t kBlack = 0xFF000000u;

struct Frame {
    std::vector<uint32_t> px = std::vector<uint32_t>(kFramePixels);
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y * kScreenWidth + x)]; }
    // Lit pixels of text row `row` (16 lines), for telling which row shows a character.
    int lit_in(int row, int line_from = 0, int line_to = 16) const {
        int n = 0;
        for (int y = row * 16 + line_from; y < row * 16 + line_to; ++y)
            for (int x = 0; x < kScreenWidth; ++x) n += at(x, y) != kBlack;
        return n;
    }
};

Frame render(const Machine& m) {
    Frame f;
    render_frame(m.state(), FrameSpan(f.px.data(), kFramePixels));
    return f;
}

void put(Machine& m, int cell, uint8_t code, uint8_t attr = 0xE1) {
    m.state().text[2 * static_cast<size_t>(cell)] = code;
    m.state().text[kTextPlaneBytes + 2 * static_cast<size_t>(cell)] = attr;
}

TEST(Renderer, SmoothScrollMovesTheBandUpOneRasterLineAtATime) {
    TestMachine t;
    Machine& m = t.machine;
    m.state().console.cursor_shown = 0;
    // Areas as the scroll viewer sets them: rows 0-22 from offset 0, row 23 from 1000, row 24.
    CrtState& crt = m.state().crt;
    crt.area_count = 3;
    crt.area_start = {0, 1000, (23 + 1) * 160, 0};
    crt.area_lines = {23, 1, 1, 0};
    put(m, 23 * 80 + 1, 'W');  // the hidden composing row
    Frame f = render(m);
    EXPECT_EQ(f.lit_in(22) + f.lit_in(23), 0) << "memory row 23 is not shown";
    crt.scroll_upper = 0;
    crt.scroll_lower = 22;
    int risen = 0;
    for (uint8_t r = 1; r <= 15; ++r) {
        crt.smooth_raster = r;
        f = render(m);
        // The top r lines of 'W' now fill the bottom r lines of row 22, nothing above them.
        const int lit = f.lit_in(22, 16 - r, 16);
        EXPECT_GE(lit, risen) << "raster " << int{r};
        risen = lit;
        EXPECT_EQ(f.lit_in(22, 0, 16 - r), 0) << "raster " << int{r};
        EXPECT_EQ(f.lit_in(23), 0) << "the band ends at row 22";
    }
    EXPECT_GT(risen, 20);
    crt.smooth_raster = 0;
    crt.area_start[0] = 160;  // one row step done
    f = render(m);
    EXPECT_GT(f.lit_in(22), 0);
    const auto rows = host::text_rows(m.state());
    EXPECT_EQ(rows[22], " W");
}

TEST(Renderer, AttributesSecretReverseUnderlineAndColour) {
    TestMachine t;
    Machine& m = t.machine;
    m.state().console.cursor_shown = 0;
    put(m, 0, 'A', 0x40);        // red, but secret (bit 0 clear)
    put(m, 1, ' ', 0xE5);        // white, reversed: a solid block
    put(m, 2, ' ', 0x89);        // green, underlined
    put(m, 3, 'A', 0x41);        // red
    const Frame f = render(m);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(f.at(x, y), kBlack);
    EXPECT_EQ(f.at(8 + 3, 5), 0xFFFFFFFFu);
    EXPECT_EQ(f.at(16 + 3, 15), 0xFF00FF00u);
    EXPECT_EQ(f.at(16 + 3, 14), kBlack);
    int red = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 24; x < 32; ++x) red += f.at(x, y) == 0xFFFF0000u;
    EXPECT_GT(red, 10);
}

TEST(Renderer, GraphicsThroughThePaletteFromTheDisplayedPage) {
    TestMachine t;
    Machine& m = t.machine;
    m.state().console.cursor_shown = 0;
    m.plane(0, 0)[0] = 0x80;                // page 0, pixel 0: colour 1
    m.plane(1, 2)[0] = 0x80;                // page 1, pixel 0: colour 4
    m.state().graphics.palette[1] = 0x00F;  // blue
    m.state().graphics.palette[4] = 0xF00;  // green (0GRB)
    EXPECT_EQ(render(m).at(0, 0), 0xFF0000FFu);
    m.out(0xA4, 1);
    EXPECT_EQ(render(m).at(0, 0), 0xFF00FF00u);
    m.state().graphics.display_on = 0;
    EXPECT_EQ(render(m).at(0, 0), kBlack);
}

TEST(Renderer, PointerIsDrawnAtItsHotSpotWhileShown) {
    TestMachine t;
    Machine& m = t.machine;
    m.state().console.cursor_shown = 0;
    MouseState& mouse = m.state().mouse;
    mouse.pattern = {};
    mouse.pattern[0] = 0x8000;  // one pixel at the pattern's top left
    mouse.hot_x = 0;
    mouse.hot_y = 0;
    m.mouse_move(100, 100);
    EXPECT_EQ(render(m).at(100, 100), kBlack) << "hidden after power-on";
    mouse.show_count = 0;
    EXPECT_EQ(render(m).at(100, 100), 0xFFFFFFFFu);
    mouse.hot_x = 2;
    EXPECT_EQ(render(m).at(98, 100), 0xFFFFFFFFu);
}

TEST(Renderer, CursorFollowsTheConsoleAndTheGdcForm) {
    TestMachine t;
    Machine& m = t.machine;
    m.console_write("\x1b=\x25\x2A");  // row 5, column 10
    EXPECT_NE(render(m).at(80 + 2, 5 * 16 + 8), kBlack) << "a block cursor (form 8F 00 CB) in its blink-on half";
    m.console_write("\x1b[>5h");
    EXPECT_EQ(render(m).at(80 + 2, 5 * 16 + 8), kBlack);
}

}  // namespace
}  // namespace pc98
