// Graphics through the graphics ROM (LIO): screen mode, view window, colours, palette.
#pragma once

#include <array>
#include <cstdint>

#include "machine/types.h"

namespace game {

extern pc98::FarPtr lio_block;  // the parameter block, with the paint work area after it
extern uint16_t lio_block_seg, lio_block_off;
extern std::array<uint16_t, 16> palette_shadow;
extern int16_t palette_mode;
extern int16_t sixteen_colour;
extern int16_t screen_mode, screen_switch, access_page, display_page;
extern int16_t view_x1, view_y1, view_x2, view_y2;
extern int16_t background_colour, border_colour, foreground_colour;

// Colour bit of each plane A800h, B000h, B800h, E000h.
inline constexpr std::array<uint8_t, 4> kPlaneBits = {1, 2, 4, 8};

// Planes drawn in the current colour mode: three, or four with `sixteen_colour`.
inline int graphics_plane_count() { return sixteen_colour ? 4 : 3; }
// The graphics page the plane segments reach (port A6h).
void select_access_page(int16_t page);

void lio_init();
// 34 bytes in the parameter block's far block for font patterns the blitters read through the BIOS.
pc98::FarPtr font_buffer();
uint16_t lio_call(uint8_t function);
int16_t graphics_screen(int16_t mode, int16_t screen_switch, int16_t access, int16_t display);
int16_t graphics_view(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill, int16_t border);
int16_t graphics_clear();
int16_t graphics_color(int16_t background, int16_t border, int16_t foreground, int16_t mode);
// 1 without a call when the entry or the colour is out of range for the palette mode.
int16_t set_palette_entry(int16_t entry, uint16_t colour);

// Tiles are rows of one byte per plane (three, or four with `sixteen_colour`), as
// `make_tile_pattern` builds them; the wrappers copy `tile_length` bytes of `tile` next to the
// parameter block, where the graphics ROM reads them. `tile` may be null when no tile is used.
int16_t graphics_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t shape, int16_t line_switch,
                      int16_t eighth = 0, int16_t tile_length = 0, const uint8_t* tile = nullptr);
// `fill` is the fill colour, or the tile length with flag 40h.
int16_t graphics_circle(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t colour, int16_t flags, int16_t sx = 0,
                        int16_t sy = 0, int16_t ex = 0, int16_t ey = 0, int16_t fill = 0, const uint8_t* tile = nullptr);
int16_t graphics_paint(int16_t x, int16_t y, int16_t fill, int16_t border);
int16_t graphics_paint_tile(int16_t x, int16_t y, int16_t tile_length, const uint8_t* tile, int16_t border);

// Copies the byte columns x1/8 ... x2/8 of lines y1 ... y2 of the planes in `plane_mask` from one
// page to another; leaves page 0 selected.
inline constexpr int16_t kAllPlanes = 0x0F;
void copy_page_rect(int16_t source_page, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t destination_page,
                    int16_t dx, int16_t dy, int16_t plane_mask);
// Writes a two-row dither of colours a (even pixels of the first row) and b; returns its length,
// 8 with four planes and 6 with three. `buffer` holds at least 8 bytes.
int16_t make_tile_pattern(uint8_t* buffer, int16_t a, int16_t b);

}  // namespace game
