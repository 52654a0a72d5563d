// The handlers that the click regions of the game's windows name. Each belongs to the
// subsystem that owns the scene; this file only declares them, so that the window tables can be
// built before those subsystems exist. handlers.cpp gives each a weak default that does nothing;
// the owner's ordinary definition replaces it at link time.
#pragma once

#include <cstdint>

namespace game {

// Main menu.
void scene_preview();
void scene_shooting();
void run_horse_race();
void scene_casino();
void scene_staff();
void quit_game();  // ends the process; not [[noreturn]] here so that the default can be empty

// System menu and the questions.
void toggle_sound();
void confirm_quit();
void quit_yes();
void answer_yes_handler();

// Calculator: a digit key, the enter key, the delete key.
void type_digit(int16_t digit);
void confirm_entry();
void delete_digit();

// Roulette table: the bet spot in table order (1-45), the left bunny's bands (1-4), the right bunny.
void place_bet(int16_t spot);
void left_bunny_region(int16_t band);
void right_bunny_region();

}  // namespace game
