#include "shooting/flash.h"

#include "picture/picture.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"

namespace game {

void flash_screen() {
    const int16_t remembered = gs.palette_choice;
    gs.palette_choice = kFlashPalette;
    set_standard_palette();
    wait_ticks(kFlashTicks);
    gs.palette_choice = remembered;
    set_standard_palette();
}

}  // namespace game
