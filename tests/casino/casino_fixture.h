// The casino on a headless machine: a game directory of its own with a "same.tx" whose entry n
// reads "S<n>" and plain-coloured pictures of the sizes the hall draws, the screen library
// started, and a player who answers every page prompt and acts when the screen shows a text.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/dump.h"
#include "piccvt/convert.h"
#include "screen/keyboard.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "support/player.h"
#include "support/scratch_dir.h"
#include "support/shell_start.h"
#include "support/test_machine.h"
#include "ui/window.h"

namespace game::testing {

using pc98::Machine;

// Thrown from the retrace hook when a flow runs past its time.
struct Timeout : std::runtime_error {
    Timeout() : std::runtime_error("the flow did not end in time") {}
};

// A picture of one colour with a frame of another, so that a screenshot shows where it went.
inline void write_picture(const std::string& name, int width, int height, uint8_t fill, uint8_t frame) {
    piccvt::IndexedImage image;
    image.width = width;
    image.height = height;
    image.indices.assign(static_cast<size_t>(width * height), fill);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) image.indices[static_cast<size_t>(y * width + x)] = frame;
    image.palette = {0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
                     0x777, 0x008, 0x080, 0x088, 0x800, 0x808, 0x880, 0xAAA};
    const auto storage = piccvt::storage_for_path(name);
    piccvt::write_file(name, piccvt::encode_picture_file(image, storage));
}

using pc98::testing::Player;

class CasinoTest : public ::testing::Test {
protected:
    CasinoTest() {
        std::ofstream("same.tx", std::ios::binary) << tx_file('S', 100);
        write_picture("m_menu1.pex", 384, 288, 9, 7);
        write_picture("bunny.pex", 416, 384, 5, 7);
        write_picture("wheel1.pex", 216, 196, 10, 2);
        write_picture("wheel2.pex", 216, 196, 11, 3);
        write_picture("layout.pex", 224, 220, 12, 7);
        write_picture("mar_bun2.pex", 96, 200, 13, 5);
        write_picture("anj_bun3.pex", 88, 200, 13, 5);
        write_picture("ball.ped", 16, 16, 7, 15);
        write_picture("tip.ped", 16, 16, 6, 14);
        write_picture("dentaku.pex", 152, 80, 8, 15);
        write_picture("jay1.pex", 320, 160, 4, 12);
        start_shell();  // money 100, no consolation counted
        gs.text_file_name = const_cast<char*>("same.tx");
        deadline_ = t_.machine.retraces() + 30000;
        t_.host.set_retrace_hook([this](Machine& m) {
            player_.on_retrace(m);
            if (m.retraces() > deadline_) throw Timeout();
        });
    }
    ~CasinoTest() override {
        t_.host.set_retrace_hook(nullptr);
    }

    // Text row y as UTF-8.
    std::string row(int y) const { return pc98::host::text_rows(t_.machine.state())[static_cast<size_t>(y)]; }
    // The table index the next draw reads: the generator's first number for the clock's second.
    static size_t next_draw_index();

    pc98::testing::ScratchDir scratch_{"casino_test"};
    pc98::testing::TestMachine t_;
    Player player_;
    uint64_t deadline_ = 0;
};

}  // namespace game::testing
