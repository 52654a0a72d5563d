/*
 * Puts a fixed palette choice into the shared game state, applies it for a few ticks, then puts
 * the caller's choice back and applies that.
 */
#include "shooting/flash_screen.h"

#include <cstdint>

#include "picture/picture.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"

namespace game {

namespace {

constexpr int16_t kFlashPalette = 7;
constexpr uint16_t kFlashTicks = 5;

}  // namespace

void flash_screen() {
    const int16_t remembered = gs.palette_choice;
    gs.palette_choice = kFlashPalette;
    set_standard_palette();
    wait_ticks(kFlashTicks);
    gs.palette_choice = remembered;
    set_standard_palette();
}

}  // namespace game
