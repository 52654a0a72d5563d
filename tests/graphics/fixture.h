// A headless machine with the graphics ROM set up as the game sets it up, and readers of what
// the planes show.
#pragma once

#include <gtest/gtest.h>

#include "screen/graphics.h"
#include "screen/text.h"
#include "support/test_machine.h"

namespace game::testing {

class GraphicsFixture : public ::testing::Test {
protected:
    GraphicsFixture() {
        text_state = TextState{};
        text_state.rows = 25;
        text_state.row_height = 16;
        lio_init();
        graphics_screen(3, 0, 0, 1);
        graphics_color(0, 0, 7, 2);
        graphics_view(0, 0, 639, 399, 255, 255);
    }
    pc98::Machine& m() { return t_.machine; }
    uint8_t& byte(int page, int plane, int offset) {
        return t_.machine.plane(page, plane)[static_cast<size_t>(offset)];
    }
    // The colour number of a pixel of a page.
    int pixel(int x, int y, int page = 0) { return pc98::testing::pixel(t_.machine, page, x, y); }
    // Pixels of colour c in a rectangle.
    int count(int c, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 399, int page = 0) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += pixel(x, y, page) == c;
        return n;
    }
    void fill_page(int page, uint8_t v) {
        for (int p = 0; p < 4; ++p) std::fill(t_.machine.plane(page, p).begin(), t_.machine.plane(page, p).end(), v);
    }

private:
    pc98::testing::TestMachine t_;
};

}  // namespace game::testing
