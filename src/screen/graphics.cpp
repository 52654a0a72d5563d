#include "screen/graphics.h"

#include "machine/machine.h"

namespace game {

pc98::FarPtr lio_block{};
uint16_t lio_block_seg = 0, lio_block_off = 0;
std::array<uint16_t, 16> palette_shadow{};
int16_t palette_mode = 0;
int16_t sixteen_colour = 0;
int16_t screen_mode = 0, screen_switch = 0, access_page = 0, display_page = 0;
int16_t view_x1 = 0, view_y1 = 0, view_x2 = 0, view_y2 = 0;
int16_t background_colour = 0, border_colour = 0, foreground_colour = 0;

namespace {

// The block, then the 1,024-byte paint work area at block + 1200h.
constexpr size_t kLioFarBlockBytes = 0x1600;
constexpr std::array<uint16_t, 16> kDefaultPalette = {0x000, 0x00F, 0x0F0, 0x0FF, 0xF00, 0xF0F, 0xFF0, 0xFFF,
                                                      0x000, 0x007, 0x070, 0x077, 0x700, 0x707, 0x770, 0x777};

pc98::FarPtr block_at(uint16_t off) { return pc98::FarPtr{static_cast<uint16_t>(lio_block_off + off), lio_block_seg}; }
void put8(uint16_t off, int v) { pc98::machine().write8(block_at(off), static_cast<uint8_t>(v)); }
void put16(uint16_t off, int v) { pc98::machine().write16(block_at(off), static_cast<uint16_t>(v)); }
int16_t ah_of(uint16_t ax) { return static_cast<int16_t>(static_cast<int8_t>(ax >> 8)); }

}  // namespace

void lio_init() {
    pc98::Machine& m = pc98::machine();
    lio_block = m.alloc_conventional_once(&lio_block, kLioFarBlockBytes);
    lio_block_seg = static_cast<uint16_t>(lio_block.seg + lio_block.off / 16);
    lio_block_off = static_cast<uint16_t>(lio_block.off % 16);
    sixteen_colour = 0;
    constexpr uint16_t kC5Word = 0x00CF;  // what the ROM keeps at vector C5h
    const pc98::FarPtr c5 = m.alloc_conventional_once(&lio_block_seg, 2);
    m.write16(c5, kC5Word);
    m.set_vector(0xC5, c5);
    for (uint16_t i = 0; i < 16; ++i) {
        const uint16_t off = m.read16(pc98::FarPtr{static_cast<uint16_t>(0x0006 + 4 * i), pc98::kLioTableSegment});
        m.set_vector(static_cast<uint8_t>(0xA0 + i), pc98::FarPtr{off, pc98::kLioTableSegment});
    }
    for (uint16_t i = 0; i < 16; ++i) palette_shadow[i] = i;
    lio_call(0xA0);
}

uint16_t lio_call(uint8_t function) {
    pc98::Regs r;
    r.ds = r.es = lio_block_seg;
    r.bx = lio_block_off;
    pc98::machine().int86(function, r);
    return r.ax;
}

int16_t graphics_screen(int16_t mode, int16_t sw, int16_t access, int16_t display) {
    screen_mode = mode;
    screen_switch = sw;
    access_page = access;
    display_page = display;
    put8(0, mode);
    put8(1, sw);
    put8(2, access);
    put8(3, display);
    const int16_t result = ah_of(lio_call(0xA1));
    pc98::machine().out(0x68, 0x08);
    return result;
}

int16_t graphics_view(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill, int16_t border) {
    view_x1 = x1;
    view_y1 = y1;
    view_x2 = x2;
    view_y2 = y2;
    put16(0, x1);
    put16(2, y1);
    put16(4, x2);
    put16(6, y2);
    put8(8, fill);
    put8(9, border);
    return ah_of(lio_call(0xA2));
}

int16_t graphics_clear() { return ah_of(lio_call(0xA5)); }

int16_t graphics_color(int16_t background, int16_t border, int16_t foreground, int16_t mode) {
    sixteen_colour = mode == 2 ? 1 : 0;
    background_colour = background;
    border_colour = border;
    foreground_colour = foreground;
    palette_mode = mode;
    put8(1, background);
    put8(2, border);
    put8(3, foreground);
    put8(4, mode);
    if (mode != 0) palette_shadow = kDefaultPalette;
    else for (uint16_t i = 0; i < 16; ++i) palette_shadow[i] = i;
    return ah_of(lio_call(0xA3));
}

}  // namespace game
