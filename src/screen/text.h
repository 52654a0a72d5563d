// The text screen: cells written straight into text memory, the console's escape sequences for
// what only the console does (function-key line, row mode, cursor), the cursor shape.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/types.h"

namespace game {

struct TextState {
    pc98::FarPtr cursor{0, pc98::kTextCodeSegment};
    uint8_t attribute = 0xE1;
    uint16_t pending_lead = 0;
    int16_t cursor_visible = 1;
    int16_t fkey_line_hidden = 0;
    int16_t rows = 0;
    int16_t row_height = 16;
    pc98::FarPtr saved_cursor{};
    uint8_t saved_attribute = 0;
    int16_t saved_cursor_visible = 0;
};

extern TextState text_state;

void text_begin();
void text_end();
void set_text_mode(int16_t rows, int16_t bar);
void cursor_on();
void cursor_off();
void set_cursor_shape(int16_t entry);
void console_write(std::string_view s);
void console_locate(int16_t x, int16_t y);

}  // namespace game
