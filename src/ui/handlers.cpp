// Weak defaults of the region handlers: the owning subsystems define the real ones.
#include "ui/handlers.h"

#define UI_WEAK __attribute__((weak))

namespace game {

UI_WEAK void scene_preview() {}
UI_WEAK void scene_shooting() {}
UI_WEAK void run_horse_race() {}
UI_WEAK void scene_casino() {}
UI_WEAK void scene_staff() {}
UI_WEAK void quit_game() {}
UI_WEAK void toggle_sound() {}
UI_WEAK void confirm_quit() {}
UI_WEAK void quit_yes() {}
UI_WEAK void answer_yes_handler() {}
UI_WEAK void type_digit(int16_t) {}
UI_WEAK void confirm_entry() {}
UI_WEAK void delete_digit() {}
UI_WEAK void place_bet(int16_t) {}
UI_WEAK void left_bunny_region(int16_t) {}
UI_WEAK void right_bunny_region() {}

}  // namespace game
