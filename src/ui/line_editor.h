// The line editor: one line of Shift-JIS text edited in place on the text screen.
#pragma once

#include <cstdint>

#include "ui/input.h"

namespace game {

struct Window;

// Character classes of the filter; a typed code whose class is in the filter is ignored.
inline constexpr uint16_t kClassPunctuation = 1;  // space, punctuation, single bytes 80h-9Fh
inline constexpr uint16_t kClassDigit = 2;
inline constexpr uint16_t kClassUpper = 4;
inline constexpr uint16_t kClassLower = 8;
inline constexpr uint16_t kClassKana = 16;        // single bytes A0h-FFh
inline constexpr uint16_t kClassKanjiLow = 32;    // two-byte codes below 989Eh
inline constexpr uint16_t kClassKanjiHigh = 64;
uint16_t character_class(uint16_t code);

// Edits `buffer` (`size` bytes, NUL-terminated) at cell (x, y) in `width` cells. Returns the
// code that ended the editing, with 0x2000 added when the text was not changed.
InputCode edit_field(Window* window, char* buffer, int16_t x, int16_t y, int16_t width, int16_t size,
                     int16_t attribute, int16_t kanji_mode, uint16_t filter);

}  // namespace game
