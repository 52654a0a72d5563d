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

void lio_init();
uint16_t lio_call(uint8_t function);
int16_t graphics_screen(int16_t mode, int16_t screen_switch, int16_t access, int16_t display);
int16_t graphics_view(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill, int16_t border);
int16_t graphics_clear();
int16_t graphics_color(int16_t background, int16_t border, int16_t foreground, int16_t mode);

}  // namespace game
