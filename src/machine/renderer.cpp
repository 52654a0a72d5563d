#include "machine/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "machine/font_rom.h"

namespace pc98 {

namespace {

// Bit b of a plane byte (bit 7 = leftmost pixel) spread into byte 7-b of a word, so that four
// planes OR together into eight 4-bit colour numbers at once.
constexpr std::array<uint64_t, 256> make_spread() {
    std::array<uint64_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned px = 0; px < 8; ++px)
            if (v & (0x80u >> px)) t[v] |= uint64_t{1} << (8 * px);
    return t;
}
constexpr auto kSpread = make_spread();

constexpr uint32_t grb12_to_argb(uint16_t c) {
    const uint32_t g = (c >> 8) & 15, r = (c >> 4) & 15, b = c & 15;
    return 0xFF000000u | (r * 17) << 16 | (g * 17) << 8 | b * 17;
}

// Text colours are digital: attribute bit 5 blue, 6 red, 7 green.
constexpr uint32_t text_colour(uint8_t attr) {
    return 0xFF000000u | ((attr & 0x40) ? 0xFF0000u : 0) | ((attr & 0x80) ? 0x00FF00u : 0) | ((attr & 0x20) ? 0xFFu : 0);
}

constexpr uint32_t kBlinkPeriod = 64;   // retraces per on/off cycle of blinking text
constexpr uint32_t kCursorPeriod = 32;

void render_graphics(const MachineState& s, FrameSpan out) {
    if (!s.graphics.display_on) {
        std::fill(out.begin(), out.end(), 0xFF000000u);
        return;
    }
    std::array<uint32_t, 16> lut;
    for (size_t i = 0; i < 16; ++i) lut[i] = grb12_to_argb(s.graphics.palette[s.graphics.analog ? i : (i & 7)]);
    // Two pixels at a time: the left one in the low word, as it lies first in memory.
    std::array<uint64_t, 256> pair_lut;
    for (size_t i = 0; i < 256; ++i) pair_lut[i] = lut[i >> 4] | uint64_t{lut[i & 15]} << 32;
    const auto& page = s.planes[s.graphics.display_page & 1];
    const uint8_t* p0 = page[0].data();
    const uint8_t* p1 = page[1].data();
    const uint8_t* p2 = page[2].data();
    const uint8_t* p3 = page[3].data();
    uint32_t* o = out.data();
    for (int i = 0; i < kPlaneBytes; ++i, o += 8) {
        // Runs of one colour (most of any picture) need no per-pixel lookup.
        const uint8_t a = p0[i], b = p1[i], c = p2[i], d = p3[i];
        if ((a == 0 || a == 0xFF) && (b == 0 || b == 0xFF) && (c == 0 || c == 0xFF) && (d == 0 || d == 0xFF)) {
            const uint32_t colour = lut[(a & 1) | (b & 2) | (c & 4) | (d & 8)];
            for (int px = 0; px < 8; ++px) o[px] = colour;
            continue;
        }
        const uint64_t idx = kSpread[a] | kSpread[b] << 1 | kSpread[c] << 2 | kSpread[d] << 3;
        // Byte 2k of `pairs` holds the colour numbers of pixels 2k and 2k+1: one lookup a pair.
        const uint64_t pairs = (idx << 4) | (idx >> 8);
        for (int k = 0; k < 4; ++k) {
            const uint64_t two = pair_lut[(pairs >> (16 * k)) & 0xFF];
            std::memcpy(o + 2 * k, &two, sizeof two);
        }
    }
}

int row_height(const MachineState& s) { return s.console.rows == 20 ? 20 : 16; }

}  // namespace

std::array<uint32_t, kTextRows> displayed_row_offsets(const MachineState& s) {
    std::array<uint32_t, kTextRows> rows{};
    int row = 0;
    for (int a = 0; a < s.crt.area_count && row < kTextRows; ++a)
        for (int i = 0; i < s.crt.area_lines[a] && row < kTextRows; ++i, ++row)
            rows[row] = (s.crt.area_start[a] + 160u * static_cast<uint32_t>(i)) % kTextPlaneBytes;
    // Rows no area covers show what follows the last area.
    for (; row < kTextRows; ++row) rows[row] = (160u * static_cast<uint32_t>(row)) % kTextPlaneBytes;
    return rows;
}

namespace {

// Where a cell's glyph lines are: 8x16 patterns step one byte a line, halves of 16x16 two.
struct Glyph {
    const uint8_t* lines;
    int stride;
};

constexpr std::array<uint8_t, 32> kBlankGlyph{};

Glyph glyph_of(const uint8_t* rom, uint8_t low, uint8_t high) {
    if (high == 0) return {rom + font::kAnkOffset + size_t{low} * font::kAnkPatternBytes, 1};
    const unsigned row = (low & 0x7Fu) + 0x20;
    if (row >= 0x29 && row <= 0x2B) {  // NEC's half-width two-byte rows: one cell, 8x16
        if (row == 0x2B || high < 0x21 || high > 0x7E) return {kBlankGlyph.data(), 1};
        const unsigned code = row == 0x29 ? high : high + 0x80u;
        return {rom + font::kAnkOffset + size_t{code} * font::kAnkPatternBytes, 1};
    }
    if (row < 0x21 || row > 0x7E || high < 0x21 || high > 0x7E) return {kBlankGlyph.data(), 2};
    const size_t index = (row - 0x21) * font::kJisRowCount + (high - 0x21u);
    return {rom + font::kKanjiOffset + index * font::kKanjiPatternBytes + ((low & 0x80) ? 1 : 0), 2};
}

// For each 8-pixel pattern, which of its pixels are set, as whole-word masks.
struct MaskTable {
    std::array<std::array<uint32_t, 8>, 256> m{};
    constexpr MaskTable() {
        for (unsigned v = 0; v < 256; ++v)
            for (unsigned px = 0; px < 8; ++px) m[v][px] = (v & (0x80u >> px)) ? 0xFFFFFFFFu : 0;
    }
};
constexpr MaskTable kMasks;

inline void put_bits(uint32_t* o, uint8_t bits, uint32_t colour) {
    const auto& mask = kMasks.m[bits];
    for (int px = 0; px < 8; ++px) o[px] = (o[px] & ~mask[static_cast<size_t>(px)]) | (colour & mask[static_cast<size_t>(px)]);
}

// Draws glyph lines [from, to) of the cells of text row `row_off` at screen lines y0 + (l - from).
void draw_text_lines(const MachineState& s, const uint8_t* rom, uint32_t row_off, int from, int to, int y0, bool blink_on,
                     FrameSpan out) {
    const auto& text = s.text;
    for (int col = 0; col < kTextColumns; ++col) {
        const uint32_t at = (row_off + 2u * static_cast<uint32_t>(col)) % kTextPlaneBytes;
        const uint8_t low = text[at], high = text[at + 1];
        const uint8_t attr = text[kTextPlaneBytes + at];
        if (!(attr & 0x01)) continue;  // secret: not shown
        const bool blank = (low == 0x20 && high == 0) || ((attr & 0x02) && !blink_on);
        if (blank && !(attr & 0x1C)) continue;
        const Glyph g = glyph_of(rom, low, high);
        const uint32_t colour = text_colour(attr);
        uint32_t* o = out.data() + static_cast<size_t>(y0) * kScreenWidth + static_cast<size_t>(col) * 8;
        for (int l = from; l < to; ++l, o += kScreenWidth) {
            uint8_t bits = (blank || l >= 16) ? 0 : g.lines[l * g.stride];
            if ((attr & 0x08) && l == 15) bits = 0xFF;       // underline
            if (attr & 0x10) bits |= 0x80;                    // vertical line at the cell's left edge
            if ((attr & 0x04) && l < 16) bits = static_cast<uint8_t>(~bits);  // reverse
            if (bits) put_bits(o, bits, colour);
        }
    }
}

void render_text(const MachineState& s, FrameSpan out) {
    if (!s.crt.text_display_on) return;
    const auto image = font::rom_image();
    if (image.size() < font::kRomBytes) return;
    const uint8_t* rom = image.data();
    const int rh = row_height(s);
    const int nrows = kScreenHeight / rh;
    const auto offsets = displayed_row_offsets(s);
    // The smooth-scroll band: rows (32 - upper) mod 32 to that + lower, moved up by the raster count.
    const int band_top = (32 - s.crt.scroll_upper) & 31;
    const int band_bottom = band_top + s.crt.scroll_lower;
    const int raster = s.crt.smooth_raster % rh;
    const bool blink_on = (s.clock.retraces % kBlinkPeriod) < kBlinkPeriod / 2;
    for (int row = 0; row < nrows; ++row) {
        const uint32_t row_off = offsets[static_cast<size_t>(std::min(row, kTextRows - 1))];
        if (raster && row >= band_top && row <= band_bottom) {
            // The lower part of this row, then the top of the next memory row below it.
            draw_text_lines(s, rom, row_off, raster, rh, row * rh, blink_on, out);
            draw_text_lines(s, rom, (row_off + 160) % kTextPlaneBytes, 0, raster, row * rh + rh - raster, blink_on, out);
        } else {
            draw_text_lines(s, rom, row_off, 0, rh, row * rh, blink_on, out);
        }
    }
    // The console cursor, in the form the text GDC was given.
    const ConsoleState& c = s.console;
    const auto& form = s.crt.cursor_form;
    if (c.cursor_shown && (form[0] & 0x80) && c.y < nrows) {
        const bool steady = form[1] & 0x20;
        if (steady || (s.clock.retraces % kCursorPeriod) < kCursorPeriod / 2) {
            const int top = form[1] & 0x1F;
            const int bottom = std::min(rh - 1, form[2] >> 3);
            for (int l = top; l <= bottom; ++l) {
                uint32_t* o = out.data() + static_cast<size_t>(c.y * rh + l) * kScreenWidth + c.x * 8;
                for (int px = 0; px < 8; ++px) o[px] ^= 0x00FFFFFFu;
            }
        }
    }
}

void render_pointer(const MachineState& s, FrameSpan out) {
    const MouseState& m = s.mouse;
    if (!m.installed || m.show_count < 0) return;
    const int ox = m.x - m.hot_x, oy = m.y - m.hot_y;
    const auto set = [&](int px, int py) {
        return px >= 0 && px < 16 && py >= 0 && py < 32 && (m.pattern[static_cast<size_t>(py)] & (0x8000 >> px));
    };
    for (int py = -1; py <= 32; ++py) {
        const int y = oy + py;
        if (y < 0 || y >= kScreenHeight) continue;
        for (int px = -1; px <= 16; ++px) {
            const int x = ox + px;
            if (x < 0 || x >= kScreenWidth) continue;
            uint32_t& o = out[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)];
            if (set(px, py)) {
                o = 0xFFFFFFFFu;
            } else if (set(px - 1, py) || set(px + 1, py) || set(px, py - 1) || set(px, py + 1) ||
                       set(px - 1, py - 1) || set(px + 1, py + 1) || set(px - 1, py + 1) || set(px + 1, py - 1)) {
                o = 0xFF000000u;
            }
        }
    }
}

}  // namespace

void render_frame(const MachineState& s, FrameSpan out) {
    render_graphics(s, out);
    render_text(s, out);
    render_pointer(s, out);
}

}  // namespace pc98
