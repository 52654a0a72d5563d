// Scenario text files: numbered entries of ".tx" files written into the text screen, one row
// per line, from (`text_column`, `text_row`) down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace game {

inline constexpr unsigned char kEntryMarker = 0xFF;  // in no Shift-JIS character
inline constexpr int16_t kTextOpenAttempts = 13;
inline constexpr int16_t kTextFieldWidth = 320;      // each line is padded with spaces to this

// The text attribute number of a `text_colour` code: 1-6 themselves, 8 black, others white.
int16_t text_colour_attr(int16_t colour);

// Shows entry `text_entry` of `text_file_name`; `text_row` is the same afterwards.
void show_text_entry();
// The open stream of `text_file_name`, found in the current directory; null (after the
// message) when it is not there or does not open.
std::FILE* open_text_file();
void no_text_message();
void show_text_line();

// Writes the full path of `name` into `out` when a file (or directory) of that name lies in
// the current directory, else an empty string; true when found.
bool find_in_current_directory(const char* name, char* out, size_t out_bytes);

}  // namespace game
