// The graphics ROM (LIO): each call reads its parameter block at DS:BX and draws on the access
// page inside the view window. AH = 0 on success.
#pragma once

#include "machine/machine.h"

namespace pc98::lio {

// Function numbers, INT A0h + n.
enum Function : uint8_t {
    kGinit = 0xA0, kGscreen = 0xA1, kGview = 0xA2, kGcolor1 = 0xA3, kGcolor2 = 0xA4, kGcls = 0xA5,
    kGpset = 0xA6, kGline = 0xA7, kGcircle = 0xA8, kGpaint1 = 0xA9, kGpaint2 = 0xAA,
    kGget = 0xAB, kGput1 = 0xAC, kGput2 = 0xAD, kGroll = 0xAE, kGpoint2 = 0xAF,
};

// Settings: lio.cpp.
void ginit(Machine& m, Regs& r);
// Block: 0 mode, 1 switch, 2 access page (also selected through port A6h), 3 display byte:
// bit 0 shows the graphics screen, bit 5 shows page 1 instead of page 0 (1: page 0 shown,
// 0: display off while a screen is built, 21h: page 1 shown).
void gscreen(Machine& m, Regs& r);
void gview(Machine& m, Regs& r);
void gcolor1(Machine& m, Regs& r);
void gcolor2(Machine& m, Regs& r);
void gcls(Machine& m, Regs& r);
// Drawing: lio_draw.cpp.
void gpset(Machine& m, Regs& r);
void gline(Machine& m, Regs& r);
void gcircle(Machine& m, Regs& r);
void gpaint1(Machine& m, Regs& r);
void gpaint2(Machine& m, Regs& r);

// Writes pixels x1..x2 (already clipped) of line y of the access page, plane p taking the
// bits bits_of(p) (bit 7 the leftmost pixel of each byte).
template <class BitsOf>
void write_row(Machine& m, int x1, int x2, int y, BitsOf bits_of) {
    MachineState& s = m.state();
    auto& page = s.planes[s.graphics.access_page & 1];
    const int bx1 = x1 >> 3, bx2 = x2 >> 3;
    const auto left = static_cast<uint8_t>(0xFF >> (x1 & 7));
    const auto right = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
    for (int p = 0; p < kPlaneCount; ++p) {
        const uint8_t bits = bits_of(p);
        uint8_t* line = &page[static_cast<size_t>(p)][static_cast<size_t>(y * kBytesPerLine)];
        for (int bx = bx1; bx <= bx2; ++bx) {
            uint8_t mask = 0xFF;
            if (bx == bx1) mask &= left;
            if (bx == bx2) mask &= right;
            line[bx] = static_cast<uint8_t>((line[bx] & ~mask) | (bits & mask));
        }
    }
}

// Fills a rectangle of the access page (already clipped by the caller) with a colour.
void fill_rect(Machine& m, int x1, int y1, int x2, int y2, uint8_t colour);

}  // namespace pc98::lio
