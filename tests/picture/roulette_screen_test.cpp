// The roulette table's four pictures, with the shell's screen clearing stood in for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "piccvt/lzss_encoder.h"
#include "picture/picture.h"
#include "picture/picture_file.h"
#include "picture/standard_palette.h"
#include "screen/graphics.h"
#include "screen/library.h"
#include "shell/state/game_state.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace game {

// Defined outside the unnamed namespace so that the call made by show_roulette_screen links to it.
// It only counts, so the pieces are drawn on whatever the machine's screen holds at the start.
int clear_screens_calls = 0;
void clear_screens() { ++clear_screens_calls; }

namespace {

TEST(RouletteScreen, DrawsItsFourPicturesWithThePaletteSwitchBeforeTheBunnies) {
    const pc98::testing::ScratchDir scratch("roulette_test");
    pc98::testing::TestMachine t;
    screen_library_begin(25, 1);
    graphics_color(0, 0, 7, 2);
    gs = GameState{};
    gs.palette_choice = -2;
    // Each picture is one byte column wide and one line high, in a colour of its own.
    const struct {
        // Four different colours tell the pictures apart if two land in each other's place. The x
        // values need not be multiples of 8: 553 / 8 puts the last picture in byte column 69.
        const char* name;
        int colour, x, y;
    } kPieces[] = {{"wheel1.pex", 1, 96, 88}, {"layout.pex", 2, 328, 78}, {"mar_bun2.pex", 3, 0, 96}, {"anj_bun3.pex", 4, 553, 96}};
    for (const auto& p : kPieces) {
        std::vector<std::uint8_t> planes(4, 0);
        for (int b = 0; b < 4; ++b)
            if (p.colour & (1 << b)) planes[static_cast<std::size_t>(b)] = 0xFF;
        // The empty palette is all zeros, so a non-zero entry 9 at the end cannot have come from a
        // file.
        const auto file = picture::make_picture_file(picture::make_header(8, 1, {}), piccvt::lzss_encode(planes));
        std::FILE* f = std::fopen(p.name, "wb");
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    for (std::int16_t i = 0; i < 16; ++i) set_palette_entry(i, 0x5A5);

    clear_screens_calls = 0;
    show_roulette_screen();
    EXPECT_EQ(clear_screens_calls, 1);
    for (const auto& p : kPieces) {
        const std::size_t at = static_cast<std::size_t>(p.y * 80 + p.x / 8);
        int colour = 0;
        // Only a full 0xFF byte counts, so a piece drawn in part yields another colour.
        for (int b = 0; b < 4; ++b)
            if (t.machine.plane(0, b)[at] == 0xFF) colour |= 1 << b;
        EXPECT_EQ(colour, p.colour) << p.name;
    }
    EXPECT_EQ(gs.palette_choice, 9);
    EXPECT_EQ(palette_shadow[9], picture::standard_palette(9)[9]);   // set for the bunnies
    // The position left behind is that of the last picture drawn.
    EXPECT_EQ(gs.picture_x, 553);

    screen_library_end();
}

}  // namespace
}  // namespace game
