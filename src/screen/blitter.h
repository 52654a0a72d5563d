// Plane blitters: bitmaps from memory put on the graphics planes of the access page with one of
// six raster operations at any pixel position, and font characters drawn as scaled bitmaps.
//
// A bitmap is: width (16 bits), height (16 bits), then (width + 7) / 8 bytes a line, bit 7 the
// leftmost pixel; a mask bitmap has one plane of lines, a colour bitmap three planes one after
// another (four with `sixteen_colour`), colour bit 0 first.
#pragma once

#include <cstdint>

namespace game {

// Raster modes: s the bitmap's bits, d the screen's.
enum RasterMode : int16_t {
    kRasterCopy = 0,     // d = s
    kRasterInvert = 1,   // d = NOT s
    kRasterOr = 2,       // d = d OR s
    kRasterAnd = 3,      // d = d AND s
    kRasterXor = 4,      // d = d XOR s
    kRasterMask = 5,     // d = d AND NOT s; a colour bitmap's colour 0 shows the screen through
};

// Results of the puts.
inline constexpr int16_t kBlitDone = 0, kBlitOutside = 1, kBlitTooLarge = 2, kBlitEmpty = 3;

// The parameters of the call being drawn, shared by all calls.
struct BlitParams {
    int16_t mode = 0, x = 0, y = 0;
    const uint8_t* bitmap = nullptr;
    int16_t colour = 0, width = 0, height = 0;
    uint16_t size_limit = 0xFFFF;
    int16_t right = 0, bottom = 0;
    uint16_t plane_size = 0;
    int16_t effective_mode = 0;
    int16_t kind = 0;  // 0 mask bitmap, 1 colour bitmap, 2 colour bitmap in mode 5
};
extern BlitParams blit_params;

int16_t put_bitmap(int16_t x, int16_t y, const uint8_t* bitmap, int16_t mode);
int16_t put_mask_bitmap(int16_t x, int16_t y, const uint8_t* bitmap, int16_t colour, int16_t mode);
// `code`: a one-byte character below 100h, else a Shift-JIS code.
void draw_font_char(int16_t x, int16_t y, int16_t hs, int16_t vs, int16_t vertical, int16_t colour, int16_t mode,
                    uint16_t code);
// A NUL-terminated Shift-JIS string; each character advances 8 x hs (4 when hs is 0), twice that
// for a two-byte one, plus `spacing`: to the right, or upwards for vertical text.
int16_t draw_font_text(int16_t x, int16_t y, int16_t hs, int16_t vs, int16_t vertical, int16_t colour, int16_t mode,
                       const char* text, int16_t spacing);

}  // namespace game
