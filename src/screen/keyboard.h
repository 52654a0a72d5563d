// The keyboard layer: keys from MS-DOS, the push-back key queue, the function-key bar.
#pragma once

#include <cstdint>

namespace game {

// The function-key bar's on/off setting (initially 1); no window of the game sets a bar.
extern int16_t key_bar_enabled;
// Marks the bar as not shown, so that the next refresh draws it again.
void key_bar_reset_shown();

}  // namespace game
