// The mouse layer over the resident driver (INT 33h): detection and the two dialects of the
// button report, show and hide that never nest the driver's counter, position and buttons,
// pointer shapes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/types.h"

namespace game {

extern int16_t driver_present;  // every operation does nothing while this is 0
extern int16_t pointer_shown;   // this layer has asked the driver to show the pointer
extern int16_t mask_dialect;    // buttons come as a bit mask in BX (else left in AX, right in BX)
// The register block of driver calls: BX, CX, DX (and ES) are prepared before a call, the
// results are left here.
extern pc98::Regs mouse_regs;

// Pointer patterns: 32 rows of 16 pixels, each row a word whose bit 15 is the leftmost pixel.
using PointerPattern = std::array<uint16_t, 32>;

inline constexpr PointerPattern kArrowPointer = {
    0x0000, 0x6000, 0x7800, 0x7E00, 0x7F00, 0x7FC0, 0x7FE0, 0x7F80,
    0x7F00, 0x7F00, 0x6700, 0x4380, 0x03C0, 0x01C0, 0x00E0, 0x00C0,
};
inline constexpr int16_t kArrowHotX = 0, kArrowHotY = 0;

// Two bars crossing with a gap around the centre: vertical bar in columns 7-8 (rows 4-9 and
// 14-19), horizontal bar in row 11-12 (columns 0-5 and 10-15).
inline constexpr PointerPattern kCrosshairPointer = [] {
    PointerPattern p{};
    for (int row : {4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19}) p[static_cast<size_t>(row)] = 0x0180;
    p[11] = p[12] = 0xFC3F;
    return p;
}();
// The crosshair is anchored at its drawn centre, the empty 2x2 block between the bars (columns
// 7-8, rows 11-12), so a shot lands where the bars point; (6,6) would put it about 5 pixels
// above the cross.
inline constexpr int16_t kCrosshairHotX = 7, kCrosshairHotY = 11;

// The driver's press reports, left and right button: AX is kButtonDown while the button is held.
inline constexpr uint16_t kLeftPressInfo = 5, kRightPressInfo = 7;
inline constexpr uint16_t kButtonDown = 0xFFFF;

void call_mouse_driver(uint16_t function);
int16_t init_mouse();
void show_pointer();
void hide_pointer();
void read_mouse(int16_t* x, int16_t* y, int16_t* left, int16_t* right);
// Hands the 32-row pattern at `pattern` (the machine's memory) to the driver; its AX.
uint16_t set_pointer_shape(int16_t hot_x, int16_t hot_y, pc98::FarPtr pattern);
// The same for a pattern of the program's own: copied into a buffer the driver reaches.
uint16_t set_pointer_shape(int16_t hot_x, int16_t hot_y, const PointerPattern& pattern);
void shutdown_mouse();
// The default mouse poll hook.
void poll_mouse(int16_t* x, int16_t* y, int16_t* left, int16_t* right);

}  // namespace game
