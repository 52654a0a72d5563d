// The game shell: start-up, the endless main loop, the system menu and the questions, the
// pointer shapes, and the scenes that the main menu's regions start. The region handlers
// themselves are declared with the window tables (ui/handlers.h).
#pragma once

#include <cstdint>

#include "ui/handlers.h"

namespace game {

// --- Start-up and the main loop ---------------------------------------------------------------
// The program: never returns; the process ends in quit_game with exit status 1.
int orba1_main(int argc, char** argv);
[[noreturn]] void main_loop();
void show_main_menu();
void clear_screens();
void init_screens();
void init_state();
void fill_random_table();
void show_opening_text();
// Blanks every cell of the text screen.
void clear_text_screen();

inline constexpr int16_t kRandomLimit = 890;  // table entries are 0..889

// --- System menu and confirmations --------------------------------------------------------------
void system_menu();
void ask_yes_no();
void set_arrow_pointer();
void set_crosshair_pointer();
void arrow_for_menu();
void restore_crosshair();
int16_t read_button_press();
int16_t last_press_in(uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2);
void check_corner_click();

void clear_system_menu_area();
void clear_yes_no_area();
void clear_quit_question_area();
void clear_story_area();
void clear_lower_left_box();
void clear_play_area();
// The graphics view port set to the rectangle with area colour 0 and no border, then cleared.
void clear_graphics_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// --- Scenes -------------------------------------------------------------------------------------
void shooting_series();
// Starts the scroll viewer through the command processor and waits for it.
void run_viewer(const char* command_line);

inline constexpr char kPreviewCommand[] = "kavel2 yokoku.scr 1 0 1 20 1 4";
inline constexpr char kStaffCommand[] = "kavel2 staff.scr 1 0 1 17 1 6 ";

}  // namespace game
