#include "screen/text.h"

#include "machine/machine.h"
#include "screen/keyboard.h"
#include "screen/timing.h"

namespace game {

TextState text_state{};

namespace {

constexpr uint8_t kEsc = 0x1B;

// GDC cursor-form parameters per row mode: entry 0 blinking, entry 1 steady.
constexpr uint8_t kCursorForm25[2][3] = {{0x8F, 0x00, 0xCB}, {0x8F, 0x20, 0xCB}};
constexpr uint8_t kCursorForm20[2][3] = {{0x93, 0x00, 0x9B}, {0x93, 0x20, 0x9B}};

}  // namespace

void console_write(std::string_view s) {
    pc98::Machine& m = pc98::machine();
    for (char c : s) {
        pc98::Regs r;
        r.set_ah(0x06);
        r.set_dl(static_cast<uint8_t>(c));
        m.int86(0x21, r);
    }
}

void console_locate(int16_t x, int16_t y) {
    const char seq[4] = {static_cast<char>(kEsc), '=', static_cast<char>(y + 0x20), static_cast<char>(x + 0x20)};
    console_write(std::string_view(seq, 4));
}

void cursor_on() {
    const uint16_t cell = static_cast<uint16_t>(text_state.cursor.off / 2);
    console_locate(static_cast<int16_t>(cell % 80), static_cast<int16_t>(cell / 80));
    console_write("\x1b[>5l");
    text_state.cursor_visible = 1;
}

void cursor_off() {
    console_write("\x1b[>5h");
    text_state.cursor_visible = 0;
}

void text_begin() {
    text_state.cursor = {0, pc98::kTextCodeSegment};
    text_state.attribute = 0xE1;
    if (text_state.fkey_line_hidden == 0) {
        console_write("\x1b[>1h");
        text_state.fkey_line_hidden = 1;
    }
    console_write("\x1b*");
    key_bar_reset_shown();
}

void text_end() {
    text_state.cursor = {0, pc98::kTextCodeSegment};
    text_state.attribute = 0xE1;
    if (text_state.fkey_line_hidden == 1) {
        console_write("\x1b[>1l");
        text_state.fkey_line_hidden = 0;
    }
    console_write("\x1b*");
}

void set_text_mode(int16_t rows, int16_t bar) {
    const bool was_visible = text_state.cursor_visible != 0;
    if (text_state.fkey_line_hidden == 0) {
        console_write("\x1b[>1h");
        text_state.fkey_line_hidden = 1;
    }
    if (rows != text_state.rows) {
        char seq[] = "\x1b[>3h";
        if (rows != 20) seq[4] = 'l';
        console_write(seq);
        key_bar_reset_shown();
        text_state.rows = rows;
        text_state.row_height = static_cast<int16_t>(400 / rows);
    }
    if (bar != key_bar_enabled) {
        key_bar_enabled = bar;
        key_bar_reset_shown();
    }
    if (was_visible) cursor_on();
    else cursor_off();
}

void set_cursor_shape(int16_t entry) {
    const auto& form = (text_state.rows == 25 ? kCursorForm25 : kCursorForm20)[entry ? 1 : 0];
    while ((port_in(0x60) & 0x04) == 0) {
    }
    port_out(0x62, 0x4B);
    for (uint8_t b : form) port_out(0x60, b);
}

}  // namespace game
