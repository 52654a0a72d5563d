// The text screen: cells written straight into text memory, a small printf-like formatter, the
// console's escape sequences for what only the console does (function-key line, row mode,
// clearing, cursor), the cursor shape, the buzzer, Shift-JIS string helpers and font patterns.
//
// Strings are NUL-terminated Shift-JIS in the program's own memory; nothing here interprets
// control characters: every byte handed to the put operations is written as a glyph.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/types.h"

namespace game {

struct TextState {
    pc98::FarPtr cursor{0, pc98::kTextCodeSegment};  // the cell the next character goes to
    uint8_t attribute = 0xE1;
    uint16_t pending_lead = 0;      // lead byte of a two-byte character still waiting for its trail
    int16_t cursor_visible = 1;     // the console cursor is shown and follows every character
    int16_t fkey_line_hidden = 0;
    int16_t rows = 0;               // 0: never set, so the first set_text_mode always sends
    int16_t row_height = 16;
    pc98::FarPtr saved_cursor{};
    uint8_t saved_attribute = 0;
    int16_t saved_cursor_visible = 0;
};

extern TextState text_state;

inline constexpr uint8_t kBlankAttribute = 0xE1;   // white, shown
inline constexpr uint16_t kBlankCode = 0x0020;
inline constexpr size_t kPrintfBufferBytes = 256;  // text_printf's buffer, the NUL included

// Text attribute numbers (bits 0-2 colour 1 blue 2 red 4 green, 3 blink, 4 reverse, 5 underline,
// 6 vertical line) and attribute bytes, both ways.
constexpr uint8_t text_attr_byte(int16_t number) {
    return static_cast<uint8_t>(((number & 0x78) >> 2) | (number << 5) | 1);
}
constexpr int16_t text_attr_number(uint8_t byte) {
    return static_cast<int16_t>(((byte & 0x1E) << 2) + (byte >> 5));
}

// --- Screen set-up and the cursor -------------------------------------------------------------
void text_begin();
void text_end();
void set_text_mode(int16_t rows, int16_t bar);
void text_locate(int16_t x, int16_t y);
void set_text_attr(int16_t number);
int16_t get_text_attr();
void text_save_state(int16_t restore);
void cursor_on();
void cursor_off();
void set_cursor_shape(int16_t entry);
void console_write(std::string_view s);
void console_locate(int16_t x, int16_t y);
void beep();

// --- Output at the cursor -----------------------------------------------------------------------
void text_putc(uint16_t byte);
void text_puts(const char* s);
void text_puts_at(int16_t x, int16_t y, const char* s);
void text_repeat(uint16_t byte, int16_t count);
void text_repeat_at(int16_t x, int16_t y, uint16_t byte, int16_t count);
void text_put_code(uint16_t code);
void text_put_field(const char* s, int16_t width);
void text_put_field_at(int16_t x, int16_t y, const char* s, int16_t width);
void text_put_uint(uint16_t value);
void text_put_uint_width(uint16_t value, int16_t places);

// --- The formatter ------------------------------------------------------------------------------
// One argument of format_text. Integers keep their value; each conversion takes the 16 or 32 bits
// it asks for ("l"), as the 16-bit calling convention would. Strings are a pointer into program
// memory or a far address in the machine's memory. A conversion that meets an argument of the
// other kind, or no argument at all, converts 0 or an empty string.
class FormatArg {
public:
    template <std::integral T>
    constexpr FormatArg(T v) : value_(static_cast<int64_t>(v)) {}  // NOLINT: implicit on purpose
    constexpr FormatArg(const char* s) : kind_(Kind::String), string_(s) {}
    constexpr FormatArg(pc98::FarPtr p) : kind_(Kind::FarString), far_(p) {}

    constexpr bool is_integer() const { return kind_ == Kind::Integer; }
    constexpr uint32_t bits32() const { return kind_ == Kind::Integer ? static_cast<uint32_t>(value_) : 0; }
    constexpr uint16_t bits16() const { return static_cast<uint16_t>(bits32()); }
    // Copies the string's bytes up to its NUL, at most out.size(); none for an integer or null.
    size_t read_string(std::span<char> out) const;

private:
    enum class Kind : uint8_t { Integer, String, FarString };
    Kind kind_ = Kind::Integer;
    int64_t value_ = 0;
    const char* string_ = nullptr;
    pc98::FarPtr far_{};
};

// Formats into `out` and NUL-terminates it; returns the bytes written before the NUL. Output that
// does not fit is cut at out.size() - 1 bytes.
size_t format_text(std::span<char> out, const char* fmt, std::span<const FormatArg> args);

void text_vprintf(const char* fmt, std::span<const FormatArg> args);
void text_vprintf_at(int16_t x, int16_t y, const char* fmt, std::span<const FormatArg> args);

template <typename... Args>
void text_printf(const char* fmt, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    text_vprintf(fmt, list);
}

template <typename... Args>
void text_printf_at(int16_t x, int16_t y, const char* fmt, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    text_vprintf_at(x, y, fmt, list);
}

// --- Reading and blanking cells -------------------------------------------------------------------
uint8_t text_get_char(int16_t x, int16_t y);
int16_t text_get_cell_attr(int16_t x, int16_t y);
void text_fill_attr(int16_t number, int16_t x, int16_t y, int16_t count);
void text_clear_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// --- Shift-JIS helpers ----------------------------------------------------------------------------
constexpr int16_t sjis_is_lead(uint8_t byte) { return (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0; }
// NEC's half-width two-byte characters: one cell wide.
constexpr bool is_half_width_sjis(uint16_t sjis) { return sjis >= 0x8540 && sjis <= 0x869E; }
// 0: a single-byte character at pos; 1: the lead byte of a two-byte character; 2: its trail byte.
int16_t sjis_byte_kind(const char* s, int16_t pos);
void trim_trailing_spaces(char* s);
void move_bytes(char* dst, const char* src, int16_t count);

// The BIOS's pattern of a character (a byte below 256, or a Shift-JIS code) into a far buffer of
// 34 bytes: two size bytes, then 16 lines of one byte, or 16 lines of a left and a right byte.
void read_font_pattern(pc98::FarPtr buffer, uint16_t code);

}  // namespace game
