// The shell's operations that the subsystems below it call, as the game's rules have them do:
// the way out, clearing the screens, the yes/no question and the main menu's redraw (start-up
// and the confirmations), and the pointer shapes, presses and screen areas of the confirmations.
// The one header through which those subsystems reach up into the shell.
#pragma once

#include <cstdint>

namespace game {

// Stops the music, clears the graphics screen, restores the cursor, shuts the screen library
// down and ends the program with status 1.
[[noreturn]] void quit_game();
void clear_screens();
void show_main_menu();
// The graphics view port set to the rectangle with area colour 0 and no border, then cleared.
void clear_graphics_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void clear_play_area();

// The graphics rectangle the system menu clears for itself, inclusive; the gallery puts the range
// back over it when the menu closes.
struct MenuArea {
    int16_t x1, y1, x2, y2;
};
inline constexpr MenuArea kSystemMenuRect = {496, 45, 639, 303};

// gs.answer_yes: 1 yes, 0 no.
void ask_yes_no();

void set_arrow_pointer();
void set_crosshair_pointer();
int16_t read_button_press();
int16_t last_press_in(uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2);
void check_corner_click();

}  // namespace game
