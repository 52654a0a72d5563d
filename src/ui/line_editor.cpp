#include "ui/line_editor.h"

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "screen/keyboard.h"
#include "screen/text.h"
#include "ui/items.h"
#include "ui/window.h"

namespace game {

namespace {

constexpr uint16_t kKeyClearToEnd = 0x05, kKeyToEnd = 0x06, kKeyShiftRight = 0x13;
constexpr uint16_t kKeyBackspace = 0x08, kKeyTab = 0x09, kKeyShiftHome = 0x0B, kKeyShiftLeft = 0x14;
constexpr uint16_t kKeyIns = 0x12, kKeyRight = 0x1C, kKeyLeft = 0x1D, kKeyDel = 0x7F;
constexpr uint16_t kKanjiHighFirst = 0x989E;
constexpr int16_t kTabStop = 8;
constexpr int16_t kViewMargin = 10;  // cells left after the cursor when the view jumps to the end
constexpr char kSpace = ' ';

struct FieldEdit {
    char* buffer;
    int16_t x, y;
    int16_t width;
    int16_t maxlen;
    int16_t cursor;
    int16_t cursor_col;
    int16_t modified;

    uint8_t at(int16_t i) const { return static_cast<uint8_t>(buffer[i]); }
    int16_t length() const { return static_cast<int16_t>(std::strlen(buffer)); }
    int16_t kind(int16_t pos) const { return sjis_byte_kind(buffer, pos); }
    int16_t view_start() const { return static_cast<int16_t>(cursor - cursor_col); }

    // The field's cells from `cell` on show the text from byte `from`.
    void draw(int16_t cell, int16_t from) const {
        text_put_field_at(static_cast<int16_t>(x + cell), y, buffer + from, static_cast<int16_t>(width - cell));
    }
    // The whole view from byte `from`. A view cannot start on a trail byte: its first cell is
    // blanked and the text drawn from the next byte.
    void draw_view(int16_t from) const {
        if (from > 0 && kind(from) == 2) {
            text_repeat_at(x, y, kSpace, 1);
            draw(1, static_cast<int16_t>(from + 1));
        } else {
            draw(0, from);
        }
    }
    void place_cursor() const { text_locate(static_cast<int16_t>(x + cursor_col), y); }
};

void clear_to_end(FieldEdit& f) {
    std::fill(f.buffer + f.cursor, f.buffer + f.maxlen, '\0');
    text_repeat_at(static_cast<int16_t>(f.x + f.cursor_col), f.y, kSpace, static_cast<int16_t>(f.width - f.cursor_col));
    f.modified = 1;
}

void to_end(FieldEdit& f) {
    trim_trailing_spaces(f.buffer);
    const int16_t start = f.view_start();
    f.cursor = f.length();
    if (f.cursor >= f.maxlen) {
        f.cursor = static_cast<int16_t>(f.maxlen - 1);
        if (f.maxlen >= 2 && f.kind(static_cast<int16_t>(f.maxlen - 2)) == 1) f.cursor = static_cast<int16_t>(f.maxlen - 2);
    }
    if (f.cursor >= start && f.cursor < start + f.width) {
        f.cursor_col = static_cast<int16_t>(f.cursor - start);
        return;
    }
    if (f.cursor < f.width - kViewMargin) f.cursor_col = f.cursor;
    else if (f.cursor < f.maxlen - kViewMargin) f.cursor_col = static_cast<int16_t>(f.width - kViewMargin);
    else f.cursor_col = static_cast<int16_t>(f.width - f.maxlen + f.cursor);
    // Bounded: a field narrower than the margin keeps the cursor inside its cells.
    f.cursor_col = std::clamp<int16_t>(f.cursor_col, 0, static_cast<int16_t>(std::min(f.cursor, static_cast<int16_t>(f.width - 1))));
    f.draw_view(f.view_start());
}

void backspace(FieldEdit& f) {
    if (f.cursor <= 0) return;
    const int16_t step = f.kind(static_cast<int16_t>(f.cursor - 1)) == 2 ? 2 : 1;
    move_bytes(f.buffer + f.cursor - step, f.buffer + f.cursor, static_cast<int16_t>(f.maxlen - f.cursor));
    f.cursor = static_cast<int16_t>(f.cursor - step);
    f.cursor_col = static_cast<int16_t>(f.cursor_col - step);
    // Mended: scrolled past the left edge, the view is drawn again from the cursor. Left as it
    // was, a view that started on a trail byte (its first cell blank) kept showing the old text.
    f.cursor_col = std::max<int16_t>(f.cursor_col, 0);
    f.draw(f.cursor_col, f.cursor);
    f.modified = 1;
}

void tab(FieldEdit& f) {
    for (int16_t n = static_cast<int16_t>(kTabStop - f.cursor % kTabStop); n > 0; --n) push_key(kSpace);
}

void to_start(FieldEdit& f) {
    if (f.view_start() > 0) f.draw(0, 0);
    f.cursor = f.cursor_col = 0;
}

void right(FieldEdit& f) {
    int16_t step = f.kind(f.cursor) == 1 ? 2 : 1;
    if (f.cursor + step >= f.maxlen) return;
    if (f.at(f.cursor) == 0) {
        f.buffer[f.cursor] = kSpace;
        f.buffer[f.cursor + 1] = '\0';
        step = 1;
    }
    f.cursor = static_cast<int16_t>(f.cursor + step);
    f.cursor_col = static_cast<int16_t>(f.cursor_col + step);
    if (f.cursor_col < f.width) return;
    f.cursor_col = static_cast<int16_t>(f.kind(f.cursor) == 1 ? f.width - 2 : f.width - step);
    f.cursor_col = std::max<int16_t>(f.cursor_col, 0);  // Bounded: a one-cell field
    f.draw_view(f.view_start());
}

void left(FieldEdit& f) {
    if (f.cursor <= 0) return;
    const int16_t step = f.kind(static_cast<int16_t>(f.cursor - 1)) == 2 ? 2 : 1;
    f.cursor = static_cast<int16_t>(f.cursor - step);
    f.cursor_col = static_cast<int16_t>(f.cursor_col - step);
    if (f.cursor_col < 0) {
        f.cursor_col = 0;
        f.draw(0, f.cursor);
    }
}

void delete_at_cursor(FieldEdit& f) {
    if (f.cursor >= f.maxlen || f.at(f.cursor) == 0) return;
    const int16_t n = f.kind(f.cursor) == 1 && f.at(f.cursor + 1) != 0 ? 2 : 1;
    const int16_t rest = static_cast<int16_t>(f.maxlen - f.cursor - n);
    if (rest > 0) move_bytes(f.buffer + f.cursor, f.buffer + f.cursor + n, rest);
    else f.buffer[f.cursor] = '\0';
    std::fill(f.buffer + f.maxlen + 1 - n, f.buffer + f.maxlen + 1, '\0');
    f.draw(f.cursor_col, f.cursor);
    f.modified = 1;
}

void type_code(FieldEdit& f, uint16_t c) {
    const int16_t size = c > 0xFF ? 2 : 1;
    if (f.cursor > f.maxlen - 1 || (f.cursor == f.maxlen - 1 && size == 2)) return;
    if (gs.insert_mode && f.at(f.cursor) != 0) {
        // Bounded: the text never grows past maxlen bytes, so its NUL always fits the buffer.
        if (f.length() + size > f.maxlen) return;
        move_bytes(f.buffer + f.cursor + size, f.buffer + f.cursor, static_cast<int16_t>(f.maxlen - f.cursor - size));
        std::fill_n(f.buffer + f.cursor, size, kSpace);
    }
    const int16_t start = f.cursor;
    const uint8_t old = f.at(f.cursor);
    bool split = false;
    if (size == 2) {
        // A two-byte character starting right after the cursor loses its lead: blank its trail.
        if (old != 0 && f.at(f.cursor + 1) != 0 && f.kind(static_cast<int16_t>(f.cursor + 1)) == 1 &&
            f.at(f.cursor + 2) != 0) {
            f.buffer[f.cursor + 2] = kSpace;
            split = true;
        }
        f.buffer[f.cursor] = static_cast<char>(c >> 8);
        f.buffer[f.cursor + 1] = static_cast<char>(c & 0xFF);
        f.cursor = static_cast<int16_t>(f.cursor + 2);
    } else {
        if (old != 0 && f.kind(f.cursor) == 1 && f.at(f.cursor + 1) != 0) {
            f.buffer[f.cursor + 1] = kSpace;
            split = true;
        }
        f.buffer[f.cursor] = static_cast<char>(c);
        f.cursor = static_cast<int16_t>(f.cursor + 1);
    }
    if (old == 0) f.buffer[f.cursor] = '\0';

    if (f.cursor_col + size >= f.width) {
        // It does not fit the view: the pushed cursor-right moves over it and scrolls.
        if (f.cursor == f.maxlen) {
            // Mended: a two-byte character in the field's last cell would be drawn one cell past
            // the field; the field from it is drawn instead, which never splits a character.
            if (f.cursor_col + size <= f.width) {
                f.place_cursor();
                text_put_code(c);
            } else {
                f.draw(f.cursor_col, start);
            }
        }
        f.cursor = start;
        push_key(kKeyRight);
    } else if (gs.insert_mode) {
        f.draw(f.cursor_col, start);
        f.cursor_col = static_cast<int16_t>(f.cursor_col + size);
    } else {
        f.place_cursor();
        text_put_code(c);
        f.cursor_col = static_cast<int16_t>(f.cursor_col + size);
        if (split) text_putc(kSpace);
    }
    if (f.cursor == f.maxlen) f.cursor = start;
    f.modified = 1;
}

void edit_with(FieldEdit& f, uint16_t code) {
    cursor_off();
    switch (code) {
    case kKeyClearToEnd: clear_to_end(f); break;
    case kKeyToEnd: case kKeyShiftRight: to_end(f); break;
    case kKeyBackspace: backspace(f); break;
    case kKeyTab: tab(f); break;
    case kKeyShiftHome: case kKeyShiftLeft: to_start(f); break;
    case kKeyIns: gs.insert_mode = gs.insert_mode ? 0 : 1; break;
    case kKeyRight: right(f); break;
    case kKeyLeft: left(f); break;
    case kKeyDel: delete_at_cursor(f); break;
    default:
        if (code >= 0x20 && !is_half_width_sjis(code)) type_code(f, code);
        break;
    }
    f.place_cursor();
    cursor_on();
    set_cursor_shape(gs.insert_mode);
}

void move_to_click(FieldEdit& f) {
    // Bounded: the cursor never stands past the last place, wherever the click fell.
    int16_t t = static_cast<int16_t>(gs.click_column - f.x + f.cursor - f.cursor_col);
    t = std::clamp<int16_t>(t, 0, static_cast<int16_t>(f.maxlen - 1));
    const int16_t length = f.length();
    if (length < t) {
        std::fill(f.buffer + length, f.buffer + t, kSpace);
        f.buffer[t] = '\0';
    }
    if (t > 0 && f.kind(t) == 2) --t;
    f.cursor_col = static_cast<int16_t>(f.cursor_col + t - f.cursor);
    f.cursor = t;
    if (f.cursor_col < 0) {
        f.cursor_col = 0;
        f.draw(0, f.cursor);
    }
    f.place_cursor();
    cursor_on();
}

const MenuItem* item_under_edit(const Window* w) {
    if (w == nullptr || w->items == nullptr || w->selected < 0 || w->selected >= w->item_count) return nullptr;
    return &w->items[w->selected];
}

}  // namespace

uint16_t character_class(uint16_t code) {
    if (code > 0xFF) return code < kKanjiHighFirst ? kClassKanjiLow : kClassKanjiHigh;
    if (code < 0x20 || code == 0x7F) return 0;
    if (code >= '0' && code <= '9') return kClassDigit;
    if (code >= 'A' && code <= 'Z') return kClassUpper;
    if (code >= 'a' && code <= 'z') return kClassLower;
    if (code >= 0xA0) return kClassKana;
    return kClassPunctuation;
}

InputCode edit_field(Window* window, char* buffer, int16_t x, int16_t y, int16_t width, int16_t size,
                     int16_t attribute, int16_t /*kanji_mode*/, uint16_t filter) {
    // Bounded: a buffer must hold at least one byte and its NUL.
    if (buffer == nullptr || size < 2) return kCodeNextItem | kCodeFromWait;
    FieldEdit f{buffer, x, y, width, static_cast<int16_t>(size - 1), 0, 0, 0};
    f.width = std::clamp<int16_t>(f.width, 1, f.maxlen);
    // Bounded: the text ends inside the buffer, so no redraw reads past it.
    buffer[f.maxlen] = '\0';
    gs.insert_mode = 0;
    text_locate(x, y);
    cursor_on();
    set_cursor_shape(0);
    set_text_attr(attribute);

    const MenuItem* item = item_under_edit(window);
    bool handled = false;
    InputCode result = kCodeNone;
    while (result == kCodeNone) {
        refresh_key_bar();
        const uint16_t key = key_poll_hook();
        if (key != 0) {
            result = item_navigation(key, handled);
            if (result != kCodeNone) break;
            handled = true;
            result = key_to_code(key);
            if (result != kCodeNone) break;
            if ((character_class(key) & filter) == 0) edit_with(f, key);
        }
        const InputCode event = poll_mouse_click(item);
        if (event == kCodeEditClick) move_to_click(f);
        else if (event != kCodeNone) result = event;
        else if (key == 0) pc98::machine().idle();
    }

    cursor_off();
    if (buffer[0] != 0) trim_trailing_spaces(buffer);
    if (f.modified) {
        buffer[size - 1] = '\0';
        return result;
    }
    return static_cast<InputCode>(result | kCodeFromWait);
}

}  // namespace game
