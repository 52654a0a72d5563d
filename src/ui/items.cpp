/*
 * Edits, draws and hit-tests the items of the current window. An item describes its value through
 * packed bit fields, and its kind tells how the raw bytes behind the value pointer are read.
 * Numbers of all kinds pass through double and text, so formatting, editing and range checks share
 * one path. item_input repeats an edit until its code carries kCodeAccepted, which range_check
 * grants and the window's callbacks can withdraw, and removes that bit before returning. Positions
 * are relative to gs.current_window.
 */
#include "ui/items.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "ui/line_editor.h"
#include "ui/window.h"

namespace game {

// Applies to every item at once: kEditUnsigned32 makes both Int32 kinds read and write as
// unsigned, so the bytes of -1 show as 4294967295.
uint16_t item_edit_options = 0;

namespace {

// The longest 32-bit integer, -2147483648, takes 11 characters, and %g with its six significant
// digits takes at most 13.
constexpr size_t kNumberText = 40;  // room for any number an item shows
constexpr uint16_t kKeyReturn = 0x0D, kKeyShiftReturn = 0x04, kKeyUp = 0x1E, kKeyDown = 0x1F;
constexpr uint16_t kKeyShiftTab = 0x0F;

bool is_numeric(ItemKind k) {
    switch (k) {
    case ItemKind::Int16: case ItemKind::UInt16: case ItemKind::UInt16b: case ItemKind::Int32:
    case ItemKind::Int32b: case ItemKind::Real4: case ItemKind::Real8: case ItemKind::Unsigned:
        return true;
    default:
        return false;
    }
}

bool is_list(ItemKind k) { return k == ItemKind::Grid || k == ItemKind::List || k == ItemKind::ListB; }

// With kItemWide the value occupies four bytes, otherwise two; the storage behind the value
// pointer must match.
bool wide_unsigned(const MenuItem& i) { return item_kind(i) == ItemKind::Unsigned && (i.limits & kItemWide); }

// Values are read and written bytewise: a data record need not align them.
template <typename T>
T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void store(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A double holds every 32-bit integer exactly, so integers lose nothing on this path. Kinds
// without a number give 0.
double numeric_value(const MenuItem& i, const void* value) {
    switch (item_kind(i)) {
    case ItemKind::Int16: return load<int16_t>(value);
    case ItemKind::UInt16: case ItemKind::UInt16b: return load<uint16_t>(value);
    case ItemKind::Int32: case ItemKind::Int32b:
        if (item_edit_options & kEditUnsigned32) return load<uint32_t>(value);
        return load<int32_t>(value);
    case ItemKind::Real4: return load<float>(value);
    case ItemKind::Real8: return load<double>(value);
    case ItemKind::Unsigned: return wide_unsigned(i) ? load<uint32_t>(value) : load<uint16_t>(value);
    default: return 0;
    }
}

// Integers are clamped before the cast, because converting a double that does not fit is
// undefined. For Int16, 70000 is stored as 32767; for UInt16, -5 becomes 0. A fraction is cut off
// towards zero.
void set_numeric_value(const MenuItem& i, void* value, double v) {
    switch (item_kind(i)) {
    case ItemKind::Int16: store(value, static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0))); break;
    case ItemKind::UInt16: case ItemKind::UInt16b: store(value, static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0))); break;
    case ItemKind::Int32: case ItemKind::Int32b:
        if (item_edit_options & kEditUnsigned32) store(value, static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0)));
        else store(value, static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
        break;
    case ItemKind::Real4: store(value, static_cast<float>(v)); break;
    case ItemKind::Real8: store(value, v); break;
    case ItemKind::Unsigned:
        if (wide_unsigned(i)) store(value, static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0)));
        else store(value, static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0)));
        break;
    default: break;
    }
}

void format_number(const MenuItem& i, const void* value, char* out, size_t size) {
    const ItemKind k = item_kind(i);
    if (k == ItemKind::Real4 || k == ItemKind::Real8) std::snprintf(out, size, "%g", numeric_value(i, value));
    else std::snprintf(out, size, "%.0f", numeric_value(i, value));
}

// Set numbers start at 1 and 0 means none, hence the n - 1. The number is not checked against the
// table's length.
const ChoiceSet* choice_set(const Window* w, const MenuItem& i) {
    const int16_t n = item_range(i);
    if (w == nullptr || w->choice_sets == nullptr || n == 0) return nullptr;
    return &w->choice_sets[n - 1];
}

// Whether the item is edited as a line of text: texts, numbers, and choices with entries.
bool edited_as_text(const Window* w, const MenuItem& i) {
    const ItemKind k = item_kind(i);
    if (k == ItemKind::Text || is_numeric(k)) return true;
    if (k == ItemKind::Choice) {
        const ChoiceSet* set = choice_set(w, i);
        return set != nullptr && set->count > 0;
    }
    return false;
}

// Wider than edited_as_text: a choice without entries is still drawn, though it takes no input.
bool drawn_as_text(ItemKind k) { return k == ItemKind::Text || k == ItemKind::Choice || is_numeric(k); }

// Non-numeric values are used directly as the text. The previous attribute is put back, so drawing
// an item does not affect later output.
void draw_text_item(const MenuItem* item, const void* value, int16_t attribute) {
    const Window* w = gs.current_window;
    if (w == nullptr || value == nullptr) return;
    char number[kNumberText];
    const char* text = static_cast<const char*>(value);
    if (is_numeric(item_kind(*item))) {
        format_number(*item, value, number, sizeof number);
        text = number;
    }
    const int16_t saved = get_text_attr();
    set_text_attr(attribute);
    text_put_field_at(static_cast<int16_t>(w->x + item_column(*item)), static_cast<int16_t>(w->y + item_row(*item)), text,
                      item_width(*item));
    set_text_attr(saved);
}

// Bits 13-14 of place pick one of four attributes: 0x2000 gives entry 1, 0x6000 entry 3.
int16_t unfocused_attribute(const MenuItem* item) { return kItemAttributes[(item->place >> 13) & 3]; }

// Runs the line editor on the item; numbers are edited as their text and read back.
InputCode edit_item(Window* w, MenuItem* item, void* value) {
    const int16_t x = static_cast<int16_t>(w->x + item_column(*item));
    const int16_t y = static_cast<int16_t>(w->y + item_row(*item));
    const int16_t kanji = static_cast<int16_t>(item->limits >> 14);
    const uint16_t filter = static_cast<uint16_t>((item->place >> 8) & 0x1F);
    if (!is_numeric(item_kind(*item))) {
        // The text is edited in the caller's own storage, which must hold item_max_length bytes
        // and the closing zero.
        return edit_field(w, static_cast<char*>(value), x, y, item_width(*item),
                          static_cast<int16_t>(item_max_length(*item) + 1), kItemFocusAttribute, kanji, filter);
    }
    char text[kNumberText];
    format_number(*item, value, text, sizeof text);
    // The size counts the closing zero and is capped by the buffer: a width of 5 gives 6, and the
    // zero goes into text[5].
    const int16_t size = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(item_width(*item)) + 1, sizeof text));
    text[size - 1] = 0;
    const InputCode code = edit_field(w, text, x, y, item_width(*item), size, kItemFocusAttribute, kanji, filter);
    // A code that came through wait_input leaves the number as it was. Otherwise the text is read
    // back, and strtod gives 0 if it holds no number.
    if ((code & kCodeFromWait) == 0) set_numeric_value(*item, value, std::strtod(text, nullptr));
    return code;
}

// 0x4000 when the value lies in the item's range (or it has none); otherwise the value is
// brought to the nearer bound and the result is 0.
InputCode range_check(const Window* w, const MenuItem& i, void* value) {
    // Range numbers also start at 1. With a range of 1 to 99, an entry of 120 is stored as 99 and
    // returns 0, so item_input beeps and edits again, now showing 99. Both bounds are themselves
    // allowed.
    const int16_t n = item_range(i);
    if (n == 0 || w->ranges == nullptr || !is_numeric(item_kind(i)) || value == nullptr) return kCodeAccepted;
    const RangeEntry& r = w->ranges[n - 1];
    const double v = numeric_value(i, value);
    if (v < r.minimum) {
        set_numeric_value(i, value, r.minimum);
        return 0;
    }
    if (v > r.maximum) {
        set_numeric_value(i, value, r.maximum);
        return 0;
    }
    return kCodeAccepted;
}

}  // namespace

// Steps before testing and wraps at both ends: from the last of three items, forward gives 0. The
// last step reaches the selected item again, so it is returned when no other is enabled. A window
// without items gives 0.
int16_t next_enabled_item(int16_t forward) {
    const Window* w = gs.current_window;
    if (w == nullptr || w->items == nullptr || w->item_count <= 0) return 0;
    int16_t i = w->selected;
    // Bounded: with every item disabled the search stops after one round.
    for (int16_t n = 0; n < w->item_count; ++n) {
        if (forward) i = static_cast<int16_t>(i + 1 >= w->item_count ? 0 : i + 1);
        else i = static_cast<int16_t>(i <= 0 ? w->item_count - 1 : i - 1);
        if ((w->items[i].options & kItemDisabled) == 0) return i;
    }
    return w->selected;
}

InputCode item_input(MenuItem* item, void* value) {
    Window* w = gs.current_window;
    for (;;) {
        InputCode code;
        // The callback's first argument is 0 for input and 1 for drawing, as draw_item uses it.
        // Without a callback the item counts as accepted and the focus moves on.
        if (item->options & kItemCustom) {
            code = w->item_callback != nullptr ? w->item_callback(0, item, value)
                                               : static_cast<InputCode>(kCodeAccepted | kCodeNextItem);
        } else {
            if ((item->options & kItemBeforeEdit) && w->before_edit != nullptr) w->before_edit(item);
            show_pointer();
            if (edited_as_text(w, *item)) {
                draw_text_item(item, value, kItemFocusAttribute);
                code = edit_item(w, item, value);
                if ((code & kCodeFromWait) == 0) item->place |= kItemChanged;
                draw_item(item, value);
            } else {
                // Empty choices and the list kinds take no input here: the focus moves on.
                code = kCodeNextItem;
            }
            hide_pointer();
        }
        code |= range_check(w, *item, value);
        // Runs only for values accepted so far. The callback's result replaces the accepted bit,
        // so returning 0 sends the user back to the edit; other bits it returns are merged into
        // the code.
        if ((item->options & kItemAfterEdit) && (code & kCodeAccepted) && w->after_edit != nullptr) {
            code = static_cast<InputCode>((code & ~kCodeAccepted) | w->after_edit(item));
        }
        // The filter comes last and replaces the whole code, so it must keep kCodeAccepted or the
        // loop starts over.
        if ((item->options & kItemInputFilter) && w->input_filter != nullptr) code = w->input_filter(item, code);
        if ((code & kCodeAccepted) == 0) {
            beep();
            continue;
        }
        return static_cast<InputCode>(code & ~kCodeAccepted);
    }
}

void draw_item(MenuItem* item, void* value) {
    Window* w = gs.current_window;
    if (w == nullptr) return;
    // Custom items are drawn only while the window is active; ordinary ones have no such
    // condition. List kinds that are not custom draw nothing here.
    if (item->options & kItemCustom) {
        if (gs.window_active != 0 && w->item_callback != nullptr) w->item_callback(1, item, value);
        return;
    }
    if (drawn_as_text(item_kind(*item))) draw_text_item(item, value, unfocused_attribute(item));
}

// Gives 0 for a miss, 1 for a hit, 2 for the last cell of a choice and -1 when a list arrow has
// already been handled.
int16_t item_hit(const MenuItem* item, int16_t column, int16_t row) {
    if (item->options & kItemDisabled) return 0;
    const Window* w = gs.current_window;
    // poll_mouse_click subtracts the window's origin only when the window is active, so the other
    // case is made relative here.
    if (gs.window_active == 0 && w != nullptr) {
        column = static_cast<int16_t>(column - w->x);
        row = static_cast<int16_t>(row - w->y);
    }
    const int16_t left = item_column(*item), top = item_row(*item), width = item_width(*item);
    const ItemKind kind = item_kind(*item);
    if (!is_list(kind)) {
        if (row != top || column < left || column >= left + width) return 0;
        // A choice's last cell opens its entries: the item's second part.
        return kind == ItemKind::Choice && column == left + width - 1 ? 2 : 1;
    }
    const int16_t rows = (w != nullptr && w->lists != nullptr) ? w->lists[item->limits & 0xFF].rows : 1;
    if (column < left || column >= left + width || row < top || row >= top + rows) return 0;
    // The top and bottom cells of a list's last column act as arrows: each pushes a cursor key and
    // then pauses, which sets the pace while the button is held. In a one-row list the cell counts
    // as up.
    if (column == left + width - 1 && (row == top || row == top + rows - 1)) {
        push_key(row == top ? kKeyUp : kKeyDown);
        wait_ticks(REGION_REPEAT_DELAY);
        return -1;
    }
    return 1;
}

InputCode item_navigation(uint16_t key, bool /*handled*/) {
    switch (key) {
    case kKeyReturn: case kKeyDown: return kCodeNextItem;
    case kKeyShiftReturn: case kKeyUp: case kKeyShiftTab: return kCodePreviousItem;
    default: return kCodeNone;
    }
}

}  // namespace game
