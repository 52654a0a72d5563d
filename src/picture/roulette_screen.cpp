// The roulette table's pictures. Kept apart because it clears both screens through the game
// shell, which the rest of the picture subsystem does not need.
#include <cstddef>
#include <iterator>

#include "picture/picture.h"
#include "shell/services.h"
#include "shell/state/game_state.h"

namespace game {

void show_roulette_screen() {
    clear_screens();
    struct Piece {
        const char* name;
        std::int16_t x, y;
    };
    constexpr Piece kPieces[] = {{"wheel1.pex", 96, 88}, {"layout.pex", 328, 78}, {"mar_bun2.pex", 0, 96}, {"anj_bun3.pex", 553, 96}};
    for (std::size_t k = 0; k < std::size(kPieces); ++k) {
        if (k == 2) gs.palette_choice = 9;
        set_packed_defaults();
        show_picture_at(kPieces[k].x, kPieces[k].y, kPieces[k].name);
    }
}

}  // namespace game
