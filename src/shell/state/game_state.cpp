#include "shell/state/game_state.h"

namespace game {

// Zero-filled at program start, like the record it stands for.
GameState gs{};
int16_t quit_confirmed = 0;
int16_t cache_mode = 0;

}  // namespace game
