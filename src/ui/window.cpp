/*
 * Runs a window as a loop over the shared state in gs: run_window makes the window current, draws
 * what its flags ask for, then turns input codes into focus moves or handler calls until the
 * current window's result is non-zero. close_window merely sets that result, so a handler that
 * calls it still runs to its end before the loop stops.
 */
#include "ui/window.h"

#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/region_store.h"
#include "screen/text.h"
#include "ui/decoration.h"
#include "ui/items.h"

namespace game {

namespace {

constexpr int16_t kRegionTextAndGraphics = 3;
constexpr int16_t kReleaseRegion = 1;

int16_t inset(uint16_t insets, int shift) { return static_cast<int16_t>((insets >> shift) & 0x0F); }

// Text is cleared by whole cells, graphics by a pixel frame moved inwards by the insets. With x 2,
// width 10 and insets 0x4444, text columns 2 to 11 are cleared and the graphics span x 20 to 92.
void clear_window_area(const Window& w) {
    const int16_t rh = text_state.row_height;
    text_clear_rect(w.x, w.y, static_cast<int16_t>(w.x + w.width - 1), static_cast<int16_t>(w.y + w.height - 1));
    const int16_t x1 = static_cast<int16_t>(w.x * 8 + inset(w.frame_insets, 12));
    const int16_t y1 = static_cast<int16_t>(w.y * rh + inset(w.frame_insets, 8));
    const int16_t x2 = static_cast<int16_t>((w.x + w.width) * 8 - inset(w.frame_insets, 4));
    const int16_t y2 = static_cast<int16_t>((w.y + w.height) * rh - inset(w.frame_insets, 0));
    graphics_line(x1, y1, x2, y2, 0, 2, 1, 0);
}

bool has_items(const Window& w) { return w.item_count > 0 && w.items != nullptr; }

}  // namespace

void* item_value(const Window* window, const MenuItem* item) {
    if (window == nullptr || window->data == nullptr) return nullptr;
    return static_cast<char*>(window->data) + item->data_offset;
}

uint16_t run_window(int16_t x, int16_t y, uint16_t flags, Window* window) {
    gs.window_active = 1;
    gs.current_window = window;
    // The same descriptor can be run again; a result left from its last run would end the loop
    // after the first input.
    window->result = 0;
    window->x = static_cast<uint8_t>(x);
    window->y = static_cast<uint8_t>(y);
    cursor_off();
    hide_pointer();

    const int16_t rh = text_state.row_height;
    int16_t saved = 0;
    if (flags & kOpenScreen) apply_decoration_screen(window->decoration);
    if (flags & kOpenSave) {
        // Saved before the window is cleared or drawn, with one more column on each side: x 10 and
        // width 20 save columns 9 to 30.
        saved = save_region(kRegionTextAndGraphics, static_cast<int16_t>(x - 1), y,
                            static_cast<int16_t>(x + window->width), static_cast<int16_t>(y + window->height - 1));
    }
    if (flags & kOpenClearScreen) {
        text_clear_rect(0, 0, pc98::kTextColumns - 1, static_cast<int16_t>(400 / rh - 1));
        graphics_clear();
    }
    if (flags & kOpenClearWindow) clear_window_area(*window);
    if ((flags & kOpenDecoration) && window->decoration != nullptr) {
        draw_decoration(static_cast<int16_t>(x * 8), static_cast<int16_t>(y * rh), window->decoration);
    }
    if (flags & kOpenItems) draw_items(window);
    if (flags & kOpenSelectFirst) window->selected = 0;
    set_key_bar(window->key_bar);

    // The loop reads the window through current_window: a handler that ran a nested window
    // without putting the old one back still ends this loop with its close_window.
    for (;;) {
        Window* w = gs.current_window;
        InputCode code;
        // With every item disabled there is no item for the focus to move to, so such a window
        // waits for input as one without items does.
        if (has_items(*w) && !all_items_disabled(w)) {
            // Bounded: a focus index outside the items falls back to the first.
            if (w->selected < 0 || w->selected >= w->item_count) w->selected = 0;
            MenuItem* item = &w->items[w->selected];
            code = (item->options & kItemDisabled) ? kCodeNextItem : item_input(item, item_value(w, item));
        } else {
            code = wait_input();
        }
        code = static_cast<InputCode>(code & ~kCodeFromWait);
        // If the window was closed while input was awaited, the code is dropped: no focus moves
        // and no handler runs.
        if (gs.current_window->result != 0) break;
        switch (code_kind(code)) {
        case kKindFocusMove:
            w->selected = next_enabled_item(static_cast<int16_t>(code & 0xFF));
            break;
        case kKindItemClicked:
            // Bounded: only an index of one of the window's items becomes the focus.
            if ((code & 0xFF) < w->item_count) w->selected = static_cast<int16_t>(code & 0xFF);
            break;
        case kKindHandler:
            if (gs.pending_handler != nullptr) gs.pending_handler();
            break;
        default:
            break;
        }
        if (gs.current_window->result != 0) break;
    }

    // A nested run clears this for the outer window too, so reactivate_window has to set it again.
    gs.window_active = 0;
    if (flags & kOpenSave) restore_region(saved, kReleaseRegion);
    return gs.current_window->result;
}

void close_window() {
    gs.close_requested = 1;
    if (gs.current_window != nullptr) gs.current_window->result = kResultClosed;
}

void reactivate_window() {
    gs.window_active = 1;
    Window* w = gs.current_window;
    if (w == nullptr) return;
    draw_decoration_at_origin(w->decoration);
    draw_items(w);
}

void draw_items(Window* window) {
    Window* previous = gs.current_window;
    // draw_item is given no window, so the one being drawn is made current for the loop and the
    // previous one put back after it.
    gs.current_window = window;
    for (int16_t i = 0; window->items != nullptr && i < window->item_count; ++i) {
        draw_item(&window->items[i], item_value(window, &window->items[i]));
    }
    gs.current_window = previous;
}

// A window without items also yields 1; run_window tests has_items first.
int16_t all_items_disabled(const Window* window) {
    for (int16_t i = 0; window->items != nullptr && i < window->item_count; ++i) {
        if ((window->items[i].options & kItemDisabled) == 0) return 0;
    }
    return 1;
}

}  // namespace game
