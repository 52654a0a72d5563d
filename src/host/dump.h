// What the harness writes: the composited frame as PNG, the text screen as UTF-8 rows.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/renderer.h"

namespace pc98::host {

// Writes a 640x400 frame as an RGB PNG; false (with errno-style message) on failure.
bool write_png(const std::string& path, std::span<const uint32_t> argb, int width, int height, std::string* error = nullptr);
// The same as an indexed PNG (a palette of the frame's colours) into an open file; the caller
// closes it.
bool write_indexed_png(std::FILE* f, std::span<const uint32_t> argb, int width, int height, std::string* error = nullptr);
// Reads an 8-bit RGB or RGBA PNG into 0xAARRGGBB pixels; empty on failure.
std::vector<uint32_t> read_png(const std::string& path, int& width, int& height);

// The 25 displayed text rows as UTF-8, trailing blanks removed.
std::array<std::string, kTextRows> text_rows(const MachineState& s);

// DIR/NAME.png and DIR/NAME.txt; false when either could not be written.
bool write_dump(const MachineState& s, const std::string& dir, const std::string& name);

}  // namespace pc98::host
