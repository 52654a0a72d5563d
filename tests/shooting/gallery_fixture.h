// A headless machine in a directory holding a small range, four gunmen and the two text files,
// with the shell's start-up done. Page prompts are answered with RETURN; a test adds its own
// work for each retrace (aiming, clicking, watching the screen).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "host/dump.h"
#include "piccvt/convert.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/graphics.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "shooting/gallery.h"
#include "support/player.h"
#include "support/scratch_dir.h"
#include "support/shell_start.h"
#include "support/test_machine.h"
#include "ui/input.h"

namespace game::testing {

using pc98::Machine;

// Colours of the test pictures.
inline constexpr uint8_t kRangeColour = 12, kBulletColour = 6, kIconColour = 7;
inline constexpr std::array<uint8_t, 4> kGunmanColours = {9, 10, 11, 13};

inline void write_picture(const std::string& name, const piccvt::IndexedImage& image) {
    piccvt::write_file(name, piccvt::encode_picture_file(image, piccvt::storage_for_path(name)));
}

inline piccvt::IndexedImage blank_image(int width, int height, uint8_t colour) {
    piccvt::IndexedImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height), colour), {}};
    return image;
}

// The range at 48,80: colour 12, fifteen bullets on a black row, three magazine icons at screen
// x 48, 80 and 112, the black patches at x 504-535 and a black damage channel.
inline piccvt::IndexedImage test_range() {
    piccvt::IndexedImage image = blank_image(544, 216, kRangeColour);
    const auto fill = [&image](int x1, int y1, int x2, int y2, uint8_t c) {  // screen coordinates
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) image.indices[static_cast<size_t>((y - 80) * 544 + (x - 48))] = c;
    };
    fill(48, 272, 143, 295, 0);
    for (int m = 0; m < 3; ++m) fill(48 + 32 * m, 272, 48 + 32 * m + 23, 295, kIconColour);
    fill(144, 288, 503, 295, 0);
    for (int k = 0; k < 15; ++k) fill(144 + 24 * k + 2, 288, 144 + 24 * k + 19, 295, kBulletColour);
    fill(504, 272, 535, 295, 0);
    fill(145, 273, 494, 277, 0);
    return image;
}

// A gunman: his colour inside a border of colour 0, through which the range shows.
inline piccvt::IndexedImage test_gunman(int width, int height, uint8_t colour) {
    piccvt::IndexedImage image = blank_image(width, height, 0);
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x) image.indices[static_cast<size_t>(y * width + x)] = colour;
    return image;
}

class GalleryTest : public ::testing::Test {
public:
    GalleryTest() {
        write_picture("fgt1.pex", test_range());
        write_picture("gunman1.ped", test_gunman(48, 83, kGunmanColours[0]));
        write_picture("gunman2.ped", test_gunman(32, 56, kGunmanColours[1]));
        write_picture("gunman3.ped", test_gunman(24, 46, kGunmanColours[2]));
        write_picture("gunman4.ped", test_gunman(16, 30, kGunmanColours[3]));
        std::ofstream("same.tx", std::ios::binary) << tx_file('S', 70);
        std::ofstream("fight.tx", std::ios::binary) << tx_file('F', 50);
        start_shell();
        fill_random_table();
        gs.sound_on = 0;  // no music files here: the selectors only record their music
        t_.host.set_retrace_hook([this](Machine& m) { on_retrace(m); });
    }
    ~GalleryTest() override {
        stop_interval_timer();
        t_.host.set_retrace_hook(nullptr);
    }

    // The colour of a pixel of a page.
    uint8_t pixel(int page, int x, int y) { return static_cast<uint8_t>(pc98::testing::pixel(t_.machine, page, x, y)); }

    bool prompt_shown() { return pc98::testing::prompt_shown(pc98::host::text_rows(t_.machine.state())); }
    bool text_shown(const std::string& text) {
        return pc98::testing::rows_show(pc98::host::text_rows(t_.machine.state()), text);
    }

    void click(int x, int y) {
        t_.machine.mouse_move(x, y);
        t_.machine.mouse_button(0, true);
        t_.machine.mouse_button(0, false);
    }

    // Every draw of the random table gives v (0..n) until the table has turned once.
    void fill_table(int16_t v) { gs.random_table.fill(v); }

    void sheet_built() {
        build_gunfight_sheet();
        ASSERT_EQ(gs.picture_kind, 0);
    }

    std::function<void(Machine&)> each_retrace;
    int prompts = 0;
    pc98::testing::ScratchDir scratch_{"shooting_test"};
    pc98::testing::TestMachine t_;

private:
    void on_retrace(Machine& m) {
        if (answer_prompts && prompt_shown()) {
            if (m.state().keyboard.count == 0) {
                ++prompts;
                m.key_press(Machine::Key::Return, false, false, true);
            }
            return;
        }
        if (each_retrace) each_retrace(m);
    }

public:
    bool answer_prompts = true;
};

}  // namespace game::testing
