// Composes what the monitor shows from the machine state: the displayed graphics page through
// the palette, the text layer in front of it, then the mouse pointer. It only reads the state.
#pragma once

#include <cstdint>
#include <span>

#include "machine/state.h"

namespace pc98 {

inline constexpr size_t kFramePixels = size_t{kScreenWidth} * kScreenHeight;
using FrameSpan = std::span<uint32_t, kFramePixels>;  // 0xAARRGGBB, row by row

void render_frame(const MachineState& s, FrameSpan out);

// The text rows as the display areas show them: for each screen row, the byte offset in the
// code plane of its first cell (a text dump reads the same cells the monitor shows).
std::array<uint32_t, kTextRows> displayed_row_offsets(const MachineState& s);

}  // namespace pc98
