// A headless machine with the graphics ROM set up as the game sets it up, and readers of what
// the planes show.
#pragma once

#include <gtest/gtest.h>

#include "host/headless_host.h"
#include "machine/machine.h"
#include "screen/graphics.h"
#include "screen/text.h"

namespace game::testing {

class GraphicsFixture : public ::testing::Test {
protected:
    GraphicsFixture() : host_({}), machine_(pc98::MachineConfig{}, host_) {
        pc98::set_current_machine(&machine_);
        text_state = TextState{};
        text_state.rows = 25;
        text_state.row_height = 16;
        lio_init();
        graphics_screen(3, 0, 0, 1);
        graphics_color(0, 0, 7, 2);
        graphics_view(0, 0, 639, 399, 255, 255);
    }
    ~GraphicsFixture() override { pc98::set_current_machine(nullptr); }

    pc98::Machine& m() { return machine_; }
    uint8_t& byte(int page, int plane, int offset) {
        return machine_.plane(page, plane)[static_cast<size_t>(offset)];
    }
    // The colour number of a pixel of a page.
    int pixel(int x, int y, int page = 0) {
        int c = 0;
        for (int p = 0; p < 4; ++p)
            c |= ((byte(page, p, y * 80 + x / 8) >> (7 - x % 8)) & 1) << p;
        return c;
    }
    // Pixels of colour c in a rectangle.
    int count(int c, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 399, int page = 0) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += pixel(x, y, page) == c;
        return n;
    }
    void fill_page(int page, uint8_t v) {
        for (int p = 0; p < 4; ++p) std::fill(machine_.plane(page, p).begin(), machine_.plane(page, p).end(), v);
    }

private:
    pc98::host::HeadlessHost host_;
    pc98::Machine machine_;
};

}  // namespace game::testing
