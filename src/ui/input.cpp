/*
 * Turns key presses and mouse clicks into the input codes of the window loop. wait_input polls the
 * keyboard and then the mouse until one of them yields a code. Right clicks and region key strings
 * are pushed as keys, so they come back through the keyboard path on a later poll. The code alone
 * does not carry everything: the exit key goes into the window's result, and the handler and
 * clicked cell go into gs.
 */
#include "ui/input.h"

#include <cstring>

#include "machine/machine.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "ui/items.h"
#include "ui/window.h"

namespace game {

namespace {

struct MouseSample {
    int16_t x = 0, y = 0, left = 0, right = 0;
};

MouseSample sample_mouse() {
    MouseSample s;
    mouse_poll_hook(&s.x, &s.y, &s.left, &s.right);
    return s;
}

void wait_left_release() {
    while (sample_mouse().left != 0) pc98::machine().idle();
}

void wait_right_release() {
    while (sample_mouse().right != 0) pc98::machine().idle();
}

// The mode bits must be masked off first: an x1 of 0x2064 means column 100 with kClickRepeat, and
// unmasked it would lie far off the screen.
bool inside(const Hotspot& h, int16_t x, int16_t y) {
    const int16_t left = static_cast<int16_t>(h.x1 & kHotspotXMask);
    return left <= x && x <= h.x2 && h.y1 <= y && y <= h.y2;
}

// The key string is pushed last to first, so that it is read back first to last.
void push_keys(const char* keys) {
    for (size_t n = std::strlen(keys); n > 0; --n) push_key(static_cast<uint8_t>(keys[n - 1]));
}

}  // namespace

InputCode wait_input() {
    cursor_off();
    show_pointer();
    InputCode code = kCodeNone;
    for (;;) {
        refresh_key_bar();
        const uint16_t key = key_poll_hook();
        if (key != 0) {
            code = key_to_code(key);
            if (code != kCodeNone) break;
        }
        code = poll_mouse_click(nullptr);
        if (code != kCodeNone) break;
        // A dropped key is followed at once by the next one; only an empty pass waits.
        if (key == 0) pc98::machine().idle();
    }
    hide_pointer();
    return static_cast<InputCode>(code | kCodeFromWait);
}

// Exit keys are tested first, so a window can claim a key that is also its special key. The casts
// to uint8_t let bytes above 0x7F match where char is signed.
InputCode key_to_code(uint16_t key) {
    Window* w = gs.current_window;
    if (gs.window_active == 0 || w == nullptr) return kCodeNone;
    if (w->exit_keys != nullptr) {
        for (const char* k = w->exit_keys; *k != 0; ++k) {
            if (key == static_cast<uint8_t>(*k)) {
                w->result = static_cast<uint16_t>(key | kCodeExitKey);
                return kCodeExitKey;
            }
        }
    }
    if (w->special_key != nullptr && key == *w->special_key) return kCodeSpecialKey;
    if (key == kKeyBarHandler) return kCodeKeyBar;
    return kCodeNone;
}

InputCode poll_mouse_click(const MenuItem* editing) {
    MouseSample m = sample_mouse();
    Window* w = gs.current_window;
    if (m.right != 0) {
        // Without an active window a right click pushes Esc; with one, its cancel key decides.
        // Waiting for the release afterwards makes one press push one key.
        if (gs.window_active == 0) push_key(kKeyEsc);
        else if (w != nullptr && w->cancel_key != 0) push_key(w->cancel_key);
        wait_right_release();
        return kCodeNone;
    }
    if (m.left == 0) return kCodeNone;

    const int16_t row_height = text_state.row_height;
    gs.click_column = static_cast<int16_t>(m.x / 8);
    gs.click_row = static_cast<int16_t>(m.y / row_height);
    int16_t column = gs.click_column, row = gs.click_row;

    const bool active = gs.window_active != 0 && w != nullptr;
    if (active) {
        // The key bar is tested with screen coordinates, so this must come before the window's
        // origin is subtracted below.
        if (key_bar_click(m.x, m.y) == kKeyBarHandler) {
            wait_left_release();
            return kCodeKeyBar;
        }
        // From here the position is relative to the window, while gs.click_column and gs.click_row
        // keep the screen cell. For a window at column 10, pixel 100 becomes 20.
        column = static_cast<int16_t>(column - w->x);
        row = static_cast<int16_t>(row - w->y);
        m.x = static_cast<int16_t>(m.x - w->x * 8);
        m.y = static_cast<int16_t>(m.y - w->y * row_height);
        for (int16_t i = 0; w->hotspots != nullptr && i < w->hotspot_count; ++i) {
            const Hotspot& h = w->hotspots[i];
            if (!inside(h, m.x, m.y)) continue;
            // The repeating modes do not wait for the release, so a held button is seen again on
            // the next poll.
            const uint16_t mode = h.x1 & kClickModeMask;
            if (mode == kClickOnce) wait_left_release();
            else if (mode == kClickRepeatDelay) wait_ticks(REGION_REPEAT_DELAY);
            if (h.keys != nullptr && h.keys[0] != 0) push_keys(h.keys);
            if (h.handler != nullptr) {
                // The handler is not called here; the caller finds it in gs when it gets
                // kCodeHandler.
                gs.pending_handler = h.handler;
                return kCodeHandler;
            }
            break;
        }
    }

    if (editing != nullptr) {
        const int16_t hit = item_hit(editing, column, row);
        // item_hit has already pushed an arrow key. Returning without waiting for the release lets
        // a held button scroll on.
        if (hit == -1) return kCodeNone;
        if (hit != 0) {
            wait_left_release();
            return hit == 2 ? kCodeEditClickSecond : kCodeEditClick;
        }
    }

    wait_left_release();
    if (!active) return kCodeNone;
    // Codes carry an item's index in 8 bits: later items cannot be clicked.
    for (int16_t i = 0; w->items != nullptr && i < w->item_count && i < 256; ++i) {
        if (i == w->selected) continue;
        const int16_t hit = item_hit(&w->items[i], column, row);
        if (hit != 0) return hit == -1 ? kCodeNone : static_cast<InputCode>(kCodeItemClicked + i);
    }
    return kCodeNone;
}

}  // namespace game
