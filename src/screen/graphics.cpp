/*
 * Drives the PC-98 graphics ROM through software interrupts. The wrappers lay their arguments at
 * fixed offsets in one shared parameter block in conventional memory, raise the interrupt with
 * DS:BX on that block, and return the ROM's AH as a signed number. lio_init has to run first,
 * since it reserves the block and installs the vectors the wrappers use. Screen, view, colour and
 * palette settings are also kept in globals, and sixteen_colour decides how many planes a built
 * tile has. Page copies bypass the ROM and move plane memory directly.
 */
#include "screen/graphics.h"

#include <algorithm>
#include <span>

#include "machine/machine.h"

namespace game {

pc98::FarPtr lio_block{};
uint16_t lio_block_seg = 0, lio_block_off = 0;
std::array<uint16_t, 16> palette_shadow{};
// 0 limits palette colours to 0-7 and sends them as a byte; other modes send a word, and 2 also
// opens the entries above 7.
int16_t palette_mode = 0;
int16_t sixteen_colour = 0;
int16_t screen_mode = 0, screen_switch = 0, access_page = 0, display_page = 0;
int16_t view_x1 = 0, view_y1 = 0, view_x2 = 0, view_y2 = 0;
int16_t background_colour = 0, border_colour = 0, foreground_colour = 0;

namespace {

// The block, the tile handed to the graphics ROM at block + 100h, the font-pattern buffer at
// block + 200h, then the 1,024-byte paint work area at block + 1200h.
constexpr size_t kLioFarBlockBytes = 0x1600;
constexpr uint16_t kTileSlot = 0x0100;
// 255 bytes from 100h end at 1FEh, so a full tile stays clear of the font buffer at 200h.
constexpr uint16_t kTileSlotBytes = 0x00FF;
constexpr uint16_t kFontBuffer = 0x0200;
// The end is the last byte of the area, not one past it: 1200h + 400h - 1 = 15FFh.
constexpr uint16_t kPaintAreaStart = 0x1200, kPaintAreaEnd = 0x15FF;
constexpr uint16_t kAccessPagePort = 0xA6;

pc98::FarPtr block_at(uint16_t off) { return pc98::FarPtr{static_cast<uint16_t>(lio_block_off + off), lio_block_seg}; }
void put8(uint16_t off, int v) { pc98::machine().write8(block_at(off), static_cast<uint8_t>(v)); }
void put16(uint16_t off, int v) { pc98::machine().write16(block_at(off), static_cast<uint16_t>(v)); }
void put_far(uint16_t off, pc98::FarPtr p) { pc98::machine().write32(block_at(off), p.packed()); }

// The tile's address as the graphics ROM reads it: a copy in the tile slot, or null.
pc98::FarPtr place_tile(const uint8_t* tile, int16_t length) {
    // A zero or negative length gives the null address too. There is one slot, so placing a tile
    // overwrites the one before it.
    if (tile == nullptr || length <= 0) return pc98::FarPtr{};
    const uint16_t n = std::min<uint16_t>(static_cast<uint16_t>(length), kTileSlotBytes);
    pc98::machine().write_block(block_at(kTileSlot), std::span<const uint8_t>(tile, n));
    return block_at(kTileSlot);
}
// The cast to int8_t keeps the sign: AX 0500h gives 5, FF00h gives -1.
int16_t ah_of(uint16_t ax) { return static_cast<int16_t>(static_cast<int8_t>(ax >> 8)); }

}  // namespace

void lio_init() {
    pc98::Machine& m = pc98::machine();
    lio_block = m.alloc_conventional_once(&lio_block, kLioFarBlockBytes);
    // Moves whole paragraphs of the offset into the segment, leaving 0-15, so that the block's
    // 1600h bytes can be reached without the offset wrapping: 1234h:0025h becomes 1236h:0005h, the
    // same address.
    lio_block_seg = static_cast<uint16_t>(lio_block.seg + lio_block.off / 16);
    lio_block_off = static_cast<uint16_t>(lio_block.off % 16);
    sixteen_colour = 0;
    constexpr uint16_t kC5Word = 0x00CF;  // what the ROM keeps at vector C5h
    const pc98::FarPtr c5 = m.alloc_conventional_once(&lio_block_seg, 2);
    m.write16(c5, kC5Word);
    m.set_vector(0xC5, c5);
    // Points interrupts A0h-AFh at the ROM's entries. The table has four bytes an entry from
    // offset 6, of which the first word is the offset within the table's own segment; A7h, for
    // example, is read from 0006h + 28 = 0022h.
    for (uint16_t i = 0; i < 16; ++i) {
        const uint16_t off = m.read16(pc98::FarPtr{static_cast<uint16_t>(0x0006 + 4 * i), pc98::kLioTableSegment});
        m.set_vector(static_cast<uint8_t>(0xA0 + i), pc98::FarPtr{off, pc98::kLioTableSegment});
    }
    for (uint16_t i = 0; i < 16; ++i) palette_shadow[i] = i;
    // Goes through vector A0h, so it must follow the loop that sets the vectors.
    lio_call(0xA0);
}

void select_access_page(int16_t page) { pc98::machine().out(kAccessPagePort, static_cast<uint8_t>(page)); }

pc98::FarPtr font_buffer() { return block_at(kFontBuffer); }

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
    // Plane counts for tiles follow this flag, so tiles built before a mode change may have the
    // wrong row length after it.
    sixteen_colour = mode == 2 ? 1 : 0;
    background_colour = background;
    border_colour = border;
    foreground_colour = foreground;
    palette_mode = mode;
    put8(1, background);
    put8(2, border);
    put8(3, foreground);
    put8(4, mode);
    // Any colours set with set_palette_entry are lost here, so they have to be set again after a
    // mode call.
    if (mode != 0) palette_shadow = pc98::kDefaultPalette;  // what the graphics ROM sets
    else for (uint16_t i = 0; i < 16; ++i) palette_shadow[i] = i;
    return ah_of(lio_call(0xA3));
}

int16_t set_palette_entry(int16_t entry, uint16_t colour) {
    // Bounded: a negative entry is refused like one too large.
    if (entry < 0) return 1;
    // In mode 0, entry 3 with colour 8 is refused; in mode 1, entry 8 is refused; in mode 2 it
    // passes.
    if ((palette_mode != 2 && entry > 7) || (palette_mode == 0 && colour > 7)) return 1;
    if (entry < 16) palette_shadow[static_cast<size_t>(entry)] = colour;
    put8(0, entry);
    if (palette_mode == 0) put8(1, colour);
    else put16(1, colour);
    return ah_of(lio_call(0xA4));
}

int16_t graphics_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t shape, int16_t line_switch,
                      int16_t eighth, int16_t tile_length, const uint8_t* tile) {
    put16(0, x1);
    put16(2, y1);
    put16(4, x2);
    put16(6, y2);
    put8(8, colour);
    put8(9, shape);
    put8(10, line_switch);
    if (line_switch != 0) {
        // Offset 11 has two layouts: for shape 2 a byte, followed by the tile length at 13 and the
        // tile's far address at 14; for other shapes one word.
        if (shape == 2) {
            put8(11, eighth);
            put8(13, tile_length);
            put_far(14, place_tile(tile, tile_length));
        } else {
            put16(11, eighth);
        }
    }
    return ah_of(lio_call(0xA7));
}

int16_t graphics_circle(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t colour, int16_t flags, int16_t sx,
                        int16_t sy, int16_t ex, int16_t ey, int16_t fill, const uint8_t* tile) {
    put16(0, cx);
    put16(2, cy);
    put16(4, rx);
    put16(6, ry);
    put8(8, colour);
    put8(9, flags);
    put16(10, sx);
    put16(12, sy);
    put16(14, ex);
    put16(16, ey);
    put8(18, fill);
    constexpr int16_t kTileFlag = 0x40;
    // The address is written even without the tile flag, as null, so that bytes left by an earlier
    // call are not taken for a tile.
    put_far(19, (flags & kTileFlag) ? place_tile(tile, fill) : pc98::FarPtr{});
    return ah_of(lio_call(0xA8));
}

int16_t graphics_paint(int16_t x, int16_t y, int16_t fill, int16_t border) {
    put16(0, x);
    put16(2, y);
    put8(4, fill);
    put8(5, border);
    // Both values are offsets within the block's segment, not from the block's start, hence the
    // added lio_block_off: with 5 there, the end is 1604h and the start 1205h.
    put16(6, lio_block_off + kPaintAreaEnd);
    put16(8, lio_block_off + kPaintAreaStart);
    return ah_of(lio_call(0xA9));
}

int16_t graphics_paint_tile(int16_t x, int16_t y, int16_t tile_length, const uint8_t* tile, int16_t border) {
    put16(0, x);
    put16(2, y);
    put8(5, tile_length);
    put_far(6, place_tile(tile, tile_length));
    put8(10, border);
    put16(16, lio_block_off + kPaintAreaEnd);
    put16(18, lio_block_off + kPaintAreaStart);
    return ah_of(lio_call(0xAA));
}

void copy_page_rect(int16_t source_page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t destination_page,
                    int16_t dx, int16_t dy, int16_t plane_mask) {
    pc98::Machine& m = pc98::machine();
    // Works in whole bytes of eight pixels: x1 = 13 and x2 = 30 give columns 1 to 3, so pixels
    // 8-31 are copied, and dx is rounded down to a multiple of 8 likewise.
    const int c1 = x1 / 8, c2 = x2 / 8, dc = dx / 8;
    // Bounded: a width outside 1-80 byte columns copies nothing or one screen line's worth.
    const int w = std::min(c2 - c1 + 1, pc98::kBytesPerLine);
    if (w <= 0) return;
    // One 80-byte slot per plane. The port switches the page for all planes together, so a line is
    // read from every chosen plane before the destination page is selected.
    std::array<uint8_t, 4 * pc98::kBytesPerLine> buffer{};
    const auto slot = [&](size_t p) { return std::span<uint8_t>(buffer).subspan(p * pc98::kBytesPerLine, size_t(w)); };
    for (int y = y1, ty = dy; y <= y2; ++y, ++ty) {
        select_access_page(source_page);
        for (size_t p = 0; p < pc98::kPlaneSegments.size(); ++p)
            if (plane_mask & kPlaneBits[p])
                m.read_block(pc98::FarPtr{static_cast<uint16_t>(y * pc98::kBytesPerLine + c1), pc98::kPlaneSegments[p]},
                             slot(p));
        select_access_page(destination_page);
        for (size_t p = 0; p < pc98::kPlaneSegments.size(); ++p)
            if (plane_mask & kPlaneBits[p])
                m.write_block(pc98::FarPtr{static_cast<uint16_t>(ty * pc98::kBytesPerLine + dc), pc98::kPlaneSegments[p]},
                              slot(p));
    }
    select_access_page(0);
}

int16_t make_tile_pattern(uint8_t* buffer, int16_t a, int16_t b) {
    const auto planes = static_cast<size_t>(graphics_plane_count());
    size_t n = 0;
    for (const uint8_t swap : {uint8_t{0}, uint8_t{1}}) {
        // The second row swaps the two masks, which makes a checkerboard. With a = 1, b = 2 and
        // three planes the rows are AAh 55h 00h and 55h AAh 00h; a plane in both colours is FFh in
        // both rows.
        const uint8_t only_a = swap ? 0x55 : 0xAA, only_b = swap ? 0xAA : 0x55;
        for (size_t p = 0; p < planes; ++p) {
            const bool in_a = a & kPlaneBits[p], in_b = b & kPlaneBits[p];
            buffer[n++] = in_a && in_b ? 0xFF : in_a ? only_a : in_b ? only_b : 0x00;
        }
    }
    return static_cast<int16_t>(n);
}

}  // namespace game
