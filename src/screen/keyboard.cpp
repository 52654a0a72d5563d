#include "screen/keyboard.h"

namespace game {

int16_t key_bar_enabled = 1;

namespace {
int16_t key_bar_shown_set = 0;
}

void key_bar_reset_shown() { key_bar_shown_set = 0; }

}  // namespace game
