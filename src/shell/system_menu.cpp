// The system menu, the quit question, the yes/no question, the pointer shapes, the corner click
// and the clearing of fixed screen areas. Each question runs its window from inside another
// window's handler: save current_window, run, put it back, reactivate_window.
#include "machine/machine.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "shell/windows.h"
#include "ui/window.h"

namespace game {

namespace {

constexpr uint16_t kPressSampleTicks = 6;

}  // namespace

// --- Pointer shapes ---------------------------------------------------------------------------

void set_arrow_pointer() {
    set_pointer_shape(kArrowHotX, kArrowHotY, kArrowPointer);
    gs.crosshair_on = 0;
}

void set_crosshair_pointer() {
    // Mended: the crosshair is anchored where its bars cross, not at (6,6): from (6,6) every shot
    // would land five pixels above and left of the cross the player aims with.
    set_pointer_shape(kCrosshairHotX, kCrosshairHotY, kCrosshairPointer);
    gs.crosshair_on = 1;
}

void arrow_for_menu() {
    if (gs.entry_limit_mode != 0) set_arrow_pointer();
}

void restore_crosshair() {
    if (gs.crosshair_on == 1) set_crosshair_pointer();
}

// --- Presses and the corner -------------------------------------------------------------------

int16_t read_button_press() {
    call_mouse_driver(kLeftPressInfo);
    const pc98::Regs r = mouse_regs;
    wait_ticks(kPressSampleTicks);
    int16_t pressed = 0;
    if (r.ax == kButtonDown) {
        gs.last_press_x = r.cx;
        gs.last_press_y = r.dx;
        pressed = 1;
    }
    if (gs.track_pointer == 1) {
        gs.last_press_x = r.cx;
        gs.last_press_y = r.dx;
    }
    return pressed;
}

int16_t last_press_in(uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2) {
    int16_t inside = 0;
    if (x1 < gs.last_press_x && gs.last_press_x < x2) inside |= 1;
    if (y1 < gs.last_press_y && gs.last_press_y < y2) inside |= 2;
    return inside;
}

void check_corner_click() {
    if (last_press_in(600, 639, 0, 60) != 3) return;
    stop_interval_timer();
    system_menu();
}

// --- Areas ------------------------------------------------------------------------------------

void clear_system_menu_area() {
    hide_pointer();
    clear_graphics_rect(kSystemMenuRect.x1, kSystemMenuRect.y1, kSystemMenuRect.x2, kSystemMenuRect.y2);
    text_clear_rect(64, 5, 79, 19);
}

void clear_yes_no_area() {
    hide_pointer();
    clear_graphics_rect(528, 260, 637, 303);
    text_clear_rect(65, 16, 79, 19);
}

void clear_quit_question_area() {
    hide_pointer();
    clear_graphics_rect(499, 234, 636, 294);
    text_clear_rect(62, 14, 79, 19);
}

void clear_story_area() {
    hide_pointer();
    clear_graphics_rect(0, 70, 496, 306);
    clear_text_screen();
}

void clear_lower_left_box() {
    hide_pointer();
    clear_graphics_rect(8, 320, 31, 383);
}

void clear_play_area() {
    clear_lower_left_box();
    clear_graphics_rect(0, 71, 639, 295);
    clear_text_screen();
}

// --- The menus ----------------------------------------------------------------------------------

void system_menu() {
    clear_system_menu_area();
    Window* const saved = gs.current_window;
    arrow_for_menu();
    show_pointer();
    do {
        run_window(0, 0, kOpenGame, &system_menu_window);
        // The system menu's cancel key is always ESC, so it ends the first time run_window returns.
        if (gs.current_window->cancel_key == kKeyEsc) close_window();
        if (gs.close_requested == 0) gs.current_window->result = 0;
    } while (gs.close_requested < 1);
    clear_system_menu_area();
    gs.current_window = saved;
    reactivate_window();
    quit_confirmed = 0;
    gs.close_requested = 0;
    restore_crosshair();
}

void confirm_quit() {
    Window* const saved = gs.current_window;
    clear_quit_question_area();
    quit_confirmed = 0;
    do {
        run_window(0, 0, kOpenGame, &quit_question_window);
        if (gs.current_window->cancel_key == kKeyEsc) close_window();
        if (quit_confirmed == 1) {
            gs.current_window->result = kResultClosed;
            set_arrow_pointer();
            quit_game();
        }
        if (gs.close_requested == 0) gs.current_window->result = 0;
    } while (gs.close_requested != 1);
    clear_system_menu_area();
    gs.current_window = saved;
    reactivate_window();
    show_pointer();
    quit_confirmed = 0;
    gs.close_requested = 0;
}

void quit_yes() {
    quit_confirmed = 1;
    gs.current_window->result = kResultClosed;
}

void ask_yes_no() {
    Window* const saved = gs.current_window;
    gs.answer_yes = 0;
    clear_yes_no_area();
    arrow_for_menu();
    show_pointer();
    for (;;) {
        run_window(0, 0, kOpenGame, &yes_no_window);
        clear_yes_no_area();
        if (yes_no_window.cancel_key == kKeyEsc) {  // the player did not choose yes
            gs.answer_yes = 0;
            close_window();
        }
        if (gs.close_requested == 1) break;
        yes_no_window.result = 0;
    }
    yes_no_window.cancel_key = kKeyEsc;
    gs.current_window = saved;
    reactivate_window();
    restore_crosshair();
    if (quit_confirmed == 1) {
        gs.current_window->result = kResultClosed;
    } else {
        quit_confirmed = 0;
        gs.close_requested = 0;
    }
}

void answer_yes_handler() {
    gs.answer_yes = 1;
    gs.current_window->cancel_key = 0;
    close_window();
}

}  // namespace game
