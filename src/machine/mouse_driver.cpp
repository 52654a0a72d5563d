// The resident mouse driver behind INT 33h, in the PC-9801 driver's form.
//
// Function 3 reports the left button in AX and the right one in BX (FFFFh while down). A machine
// made with the other dialect leaves AX alone and reports a bit mask in BX (bit 0 left, bit 1
// right), as the PC/AT-style drivers do.
//
// A press stays reported as down for at least 8 retraces, however short the physical click:
// the game samples the buttons only every 6 or 7 retraces, and must see every click once.
//
// Pointer patterns (function 9) are one picture of 32 rows of 16 pixels: each row a word,
// bit 15 the leftmost pixel. The driver draws the set pixels in white with a dark outline, so a
// shape reads over any picture; the hot spot is the pixel placed at the mouse position. The two
// 16-row halves are not a screen mask and a cursor mask: the program's arrow fills only rows
// 0-15 with rows 16-31 empty, and its crosshair spans rows 4-19, so only this reading draws both.
#include <algorithm>

#include "machine/machine.h"

namespace pc98 {

namespace {
constexpr uint64_t kMinimumHeldRetraces = 8;
}

void Machine::mouse_button(int button, bool down) {
    MouseState& m = state_->mouse;
    const size_t b = button ? 1 : 0;
    if (down && !m.physical[b]) {
        m.physical[b] = 1;
        m.reported[b] = 1;
        ++m.presses[b];
        m.press_x[b] = m.x;
        m.press_y[b] = m.y;
        m.held_until[b] = state_->clock.retraces + kMinimumHeldRetraces;
    } else if (!down && m.physical[b]) {
        m.physical[b] = 0;
        if (state_->clock.retraces >= m.held_until[b]) m.reported[b] = 0;
    }
}

void Machine::mouse_on_retrace() {
    MouseState& m = state_->mouse;
    for (size_t b = 0; b < 2; ++b)
        if (m.reported[b] && !m.physical[b] && state_->clock.retraces >= m.held_until[b]) m.reported[b] = 0;
}

void Machine::mouse_driver(Regs& r) {
    MouseState& m = state_->mouse;
    const auto down = [&](size_t b) -> uint16_t { return m.reported[b] ? 0xFFFF : 0; };
    switch (r.ax) {
        case 0x00:  // reset: hide the pointer, answer "installed"
            m.show_count = -1;
            r.ax = 0xFFFF;
            r.bx = 2;
            break;
        case 0x01:
            if (m.show_count < 0) ++m.show_count;
            break;
        case 0x02:
            --m.show_count;
            break;
        case 0x03:
            note_poll();
            if (m.mask_dialect) {
                r.bx = static_cast<uint16_t>((m.reported[0] ? 1 : 0) | (m.reported[1] ? 2 : 0));
            } else {
                r.ax = down(0);
                r.bx = down(1);
            }
            r.cx = static_cast<uint16_t>(m.x);
            r.dx = static_cast<uint16_t>(m.y);
            break;
        case 0x04:
            mouse_move(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
            break;
        case 0x05:
        case 0x07: {  // press information: left (5) or right (7)
            note_poll();
            const size_t b = r.ax == 0x05 ? 0 : 1;
            r.ax = down(b);
            r.bx = m.presses[b];
            if (m.presses[b] != 0) {
                r.cx = static_cast<uint16_t>(m.press_x[b]);
                r.dx = static_cast<uint16_t>(m.press_y[b]);
            } else {
                r.cx = static_cast<uint16_t>(m.x);
                r.dx = static_cast<uint16_t>(m.y);
            }
            m.presses[b] = 0;
            break;
        }
        case 0x09: {
            m.hot_x = static_cast<int16_t>(r.bx);
            m.hot_y = static_cast<int16_t>(r.cx);
            const FarPtr p = r.es_dx();
            for (size_t i = 0; i < m.pattern.size(); ++i) {
                // A row is a little-endian word whose bit 15 is the leftmost pixel, so the rows
                // read as written in the program's tables (0x6000: pixels 1 and 2).
                m.pattern[i] = read16(p + static_cast<uint16_t>(2 * i));
            }
            break;
        }
        default:
            break;  // 0FFh (the bit-mask drivers' set-up) and the rest need nothing here
    }
}

}  // namespace pc98
