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

// Fills a rectangle of the access page (already clipped by the caller) with a colour.
void fill_rect(Machine& m, int x1, int y1, int x2, int y2, uint8_t colour);
// One pixel of the access page, clipped to the view window.
void plot(Machine& m, int x, int y, uint8_t colour);

}  // namespace pc98::lio
