/*
 * Carries out graphics calls whose parameters lie in a block at DS:BX and whose result goes back
 * in AH, 0 for success. The calls share LioState: gview stores the rectangle and fill colour that
 * gcls later uses, and gcolor1 sets the palette mode by which gcolor2 reads its colour. gcolor1
 * also reloads the whole palette, so changes by gcolor2 must follow it. install_lio places the
 * entry points in ROM and ties each to its handler.
 */
#include "machine/lio.h"

#include <algorithm>

namespace pc98::lio {

namespace {

// GSCREEN's display byte: bit 0 shows the graphics screen, bit 5 shows page 1 instead of page 0.
// So 1 shows page 0, 0 blanks the display while a screen is built, 21h shows page 1.
constexpr uint8_t kDisplayOn = 0x01;
constexpr uint8_t kDisplayPage1 = 0x20;

// A digital colour code (bit 0 blue, 1 red, 2 green) as a 12-bit 0GRB colour.
uint16_t digital_to_grb(uint8_t code) {
    // Code 3 (blue and red) gives 0FFh: no green, full red, full blue.
    return static_cast<uint16_t>(((code & 4) ? 0xF00 : 0) | ((code & 2) ? 0x0F0 : 0) | ((code & 1) ? 0x00F : 0));
}

// Coordinates are signed, so a program may pass points left of or above the screen.
int16_t word(Machine& m, const Regs& r, uint16_t off) { return static_cast<int16_t>(m.read16(r.ds_bx() + off)); }
uint8_t byte(Machine& m, const Regs& r, uint16_t off) { return m.read8(r.ds_bx() + off); }

}  // namespace

// Both corners are included, so equal coordinates draw one pixel; a reversed rectangle draws
// nothing. The lambda gives the byte for plane p: colour 5 fills planes 0 and 2 with FFh and the
// others with 0.
void fill_rect(Machine& m, int x1, int y1, int x2, int y2, uint8_t colour) {
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y)
        write_row(m, x1, x2, y, [colour](int p) { return static_cast<uint8_t>((colour >> p) & 1 ? 0xFF : 0x00); });
}

void ginit(Machine& m, Regs& r) {
    LioState& l = m.state().lio;
    l = LioState{};
    r.set_ah(0);
}

void gscreen(Machine& m, Regs& r) {
    MachineState& s = m.state();
    s.lio.screen_mode = byte(m, r, 0);
    s.lio.screen_switch = byte(m, r, 1);
    const uint8_t access = byte(m, r, 2);
    const uint8_t display = byte(m, r, 3);
    s.lio.display_byte = display;
    // Pictures are drawn on whichever page port A6h selects, so the access page goes there too.
    m.out(0xA6, access & 1);
    // Display byte 21h selects page 1 and shows it; 20h selects the same page but leaves the
    // display off.
    m.out(0xA4, (display & kDisplayPage1) ? 1 : 0);
    s.graphics.display_on = (display & kDisplayOn) ? 1 : 0;
    r.set_ah(0);
}

void gview(Machine& m, Regs& r) {
    LioState& l = m.state().lio;
    const auto clampx = [](int v) { return static_cast<int16_t>(std::clamp(v, 0, kScreenWidth - 1)); };
    const auto clampy = [](int v) { return static_cast<int16_t>(std::clamp(v, 0, kScreenHeight - 1)); };
    int x1 = word(m, r, 0), y1 = word(m, r, 2), x2 = word(m, r, 4), y2 = word(m, r, 6);
    // Corners may come in either order. Sorting and then clamping keeps x1 <= x2 and y1 <= y2, so
    // the stored view holds at least one pixel, even for a rectangle wholly off the screen.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    l.view_x1 = clampx(x1);
    l.view_y1 = clampy(y1);
    l.view_x2 = clampx(x2);
    l.view_y2 = clampy(y2);
    l.view_fill = byte(m, r, 8);
    l.view_border = byte(m, r, 9);
    // 255 means no fill, and likewise no border, so it must be tested before the mask turns it
    // into colour 15.
    if (l.view_fill != 255) fill_rect(m, l.view_x1, l.view_y1, l.view_x2, l.view_y2, l.view_fill & 15);
    if (l.view_border != 255) {
        const uint8_t c = l.view_border & 15;
        // Drawn after the fill, the border lies on the view's own outermost pixels.
        fill_rect(m, l.view_x1, l.view_y1, l.view_x2, l.view_y1, c);
        fill_rect(m, l.view_x1, l.view_y2, l.view_x2, l.view_y2, c);
        fill_rect(m, l.view_x1, l.view_y1, l.view_x1, l.view_y2, c);
        fill_rect(m, l.view_x2, l.view_y1, l.view_x2, l.view_y2, c);
    }
    r.set_ah(0);
}

void gcolor1(Machine& m, Regs& r) {
    MachineState& s = m.state();
    s.lio.background = byte(m, r, 1);
    s.lio.border = byte(m, r, 2);
    s.lio.foreground = byte(m, r, 3);
    s.lio.palette_mode = byte(m, r, 4);
    if (s.lio.palette_mode == 0) {
        s.graphics.analog = 0;
        // Only eight digital colours exist, so entries 8-15 repeat 0-7.
        for (uint8_t i = 0; i < 16; ++i) s.graphics.palette[i] = digital_to_grb(i & 7);
    } else {
        s.graphics.analog = 1;
        s.graphics.palette = kDefaultPalette;
    }
    r.set_ah(0);
}

void gcolor2(Machine& m, Regs& r) {
    MachineState& s = m.state();
    const uint8_t entry = byte(m, r, 0);
    // Keeps the index inside the 16-entry palette; nothing is changed on this path.
    if (entry >= 16) {
        r.set_ah(5);  // illegal function call
        return;
    }
    // The colour follows the entry number at offset 1: a byte in digital mode, a 12-bit word
    // otherwise.
    if (s.lio.palette_mode == 0) s.graphics.palette[entry] = digital_to_grb(byte(m, r, 1) & 7);
    else s.graphics.palette[entry] = static_cast<uint16_t>(word(m, r, 1) & 0x0FFF);
    r.set_ah(0);
}

void gcls(Machine& m, Regs& r) {
    const LioState& l = m.state().lio;
    // Without a view fill the background colour is used.
    const uint8_t colour = l.view_fill == 255 ? l.background : l.view_fill;
    fill_rect(m, l.view_x1, l.view_y1, l.view_x2, l.view_y2, colour & 15);
    r.set_ah(0);
}

}  // namespace pc98::lio

namespace pc98 {

namespace {
constexpr uint16_t kLioEntryBase = 0x0100;  // entry of function A0h + i: F990:(0100h + 10h i)
}

void Machine::install_lio() {
    using Fn = void (*)(Machine&, Regs&);
    // The index is the function number less A0h. Empty slots still get an entry point, which just
    // answers AH 0.
    constexpr std::array<Fn, 16> kFunctions = {
        lio::ginit, lio::gscreen, lio::gview, lio::gcolor1, lio::gcolor2, lio::gcls, lio::gpset, lio::gline,
        lio::gcircle, lio::gpaint1, lio::gpaint2, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    for (uint16_t i = 0; i < 16; ++i) {
        const uint16_t entry = static_cast<uint16_t>(kLioEntryBase + 0x10 * i);
        // The ROM's table of entry offsets, which programs read to set vectors A0h-AFh.
        state_->rom[(kLioTableSegment << 4) - kRomLinear + 6 + 4 * i] = static_cast<uint8_t>(entry);
        // Offsets are stored low byte first, four bytes apart: function A2h has entry 0120h, so
        // byte 14 of the table is 20h and byte 15 is 01h.
        state_->rom[(kLioTableSegment << 4) - kRomLinear + 7 + 4 * i] = static_cast<uint8_t>(entry >> 8);
        Fn f = kFunctions[i];
        install_routine_at(FarPtr{entry, kLioTableSegment}, [this, f](Regs& r) {
            if (f) f(*this, r);
            else r.set_ah(0);
        });
    }
}

}  // namespace pc98
