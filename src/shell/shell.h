// The game shell: start-up, the endless main loop, the system menu and the questions, the
// pointer shapes, and the scenes that the main menu's regions start. What the subsystems below
// call of it is in shell/services.h.
#pragma once

#include <cstdint>

#include "shell/services.h"

namespace game {

// --- Start-up and the main loop ---------------------------------------------------------------
// The program: never returns; the process ends in quit_game with exit status 1.
int orba1_main(int argc, char** argv);
[[noreturn]] void main_loop();
void init_screens();
void init_state();
void fill_random_table();
void show_opening_text();
// Blanks every cell of the text screen.
void clear_text_screen();

inline constexpr int16_t kRandomLimit = 890;  // table entries are 0..889

// --- System menu and confirmations --------------------------------------------------------------
void system_menu();
// The system menu's and the questions' region handlers.
void confirm_quit();
void quit_yes();
void answer_yes_handler();
void arrow_for_menu();
void restore_crosshair();

void clear_system_menu_area();
void clear_yes_no_area();
void clear_quit_question_area();
void clear_story_area();
void clear_lower_left_box();

// --- Scenes -------------------------------------------------------------------------------------
// The main menu's region handlers (with the casino's run_horse_race and quit_game).
void scene_preview();
void scene_shooting();
void scene_casino();
void scene_staff();
void shooting_series();
// Starts the scroll viewer through the command processor and waits for it.
void run_viewer(const char* command_line);

inline constexpr char kPreviewCommand[] = "kavel2 yokoku.scr 1 0 1 20 1 4";
inline constexpr char kStaffCommand[] = "kavel2 staff.scr 1 0 1 17 1 6 ";

}  // namespace game
