#include "screen/blitter.h"

#include <algorithm>
#include <array>
#include <span>

#include "machine/machine.h"
#include "screen/graphics.h"
#include "screen/text.h"

namespace game {

BlitParams blit_params{};

namespace {

constexpr int kClipRight = pc98::kScreenWidth - 1, kClipBottom = pc98::kScreenHeight - 1;
constexpr size_t kBitmapHead = 4;

uint8_t* screen_plane(int plane) {
    pc98::Machine& m = pc98::machine();
    return m.plane(m.state().graphics.access_page & 1, plane).data();
}

// The raster operations, each on the pixels of mask m only; k is a second source line.
struct OpCopy { static uint8_t apply(uint8_t d, uint8_t s, uint8_t, uint8_t m) { return static_cast<uint8_t>((d & ~m) | (s & m)); } };
struct OpInvert { static uint8_t apply(uint8_t d, uint8_t s, uint8_t, uint8_t m) { return static_cast<uint8_t>((d & ~m) | (~s & m)); } };
struct OpOr { static uint8_t apply(uint8_t d, uint8_t s, uint8_t, uint8_t m) { return static_cast<uint8_t>(d | (s & m)); } };
struct OpAnd { static uint8_t apply(uint8_t d, uint8_t s, uint8_t, uint8_t m) { return static_cast<uint8_t>(d & (s | ~m)); } };
struct OpXor { static uint8_t apply(uint8_t d, uint8_t s, uint8_t, uint8_t m) { return static_cast<uint8_t>(d ^ (s & m)); } };
struct OpClear { static uint8_t apply(uint8_t d, uint8_t s, uint8_t, uint8_t m) { return static_cast<uint8_t>(d & ~(s & m)); } };
// Mode 5's two passes in one: clear under the mask k, then OR the source in.
struct OpClearThenOr {
    static uint8_t apply(uint8_t d, uint8_t s, uint8_t k, uint8_t m) { return static_cast<uint8_t>((d & ~(k & m)) | (s & m)); }
};

// Where a put lands: screen offset of its first byte, screen bytes a line, the shift of the
// source bits and the masks of the first and last byte.
struct Placement {
    size_t offset = 0;
    int bytes = 0;
    int shift = 0;
    int bpl = 0;
    int height = 0;
    uint8_t left = 0xFF, right = 0xFF;
};

// The source bits of a line shifted right by `sh`: byte k takes the low bits of source byte
// k - 1 and the high bits of byte k.
struct Shifted {
    const uint8_t* src;
    int bpl, sh;
    uint8_t first() const { return static_cast<uint8_t>(src[0] >> sh); }
    uint8_t last(int k) const {
        if (sh == 0) return src[k];
        return static_cast<uint8_t>((src[k - 1] << (8 - sh)) | (k < bpl ? src[k] >> sh : 0));
    }
};

// One line of one plane: the first screen byte under the left mask, the last under the right
// mask, the bytes between whole. `key` is a second source line for the operations that take
// one (mode 5's mask), else the source again.
template <typename Op>
void blit_line(uint8_t* d, const uint8_t* src, const uint8_t* key, const Placement& p) {
    const int n = p.bytes;
    const Shifted s{src, p.bpl, p.shift}, t{key, p.bpl, p.shift};
    if (n == 1) {
        d[0] = Op::apply(d[0], s.first(), t.first(), static_cast<uint8_t>(p.left & p.right));
        return;
    }
    d[0] = Op::apply(d[0], s.first(), t.first(), p.left);
    if (p.shift == 0) {
        for (int k = 1; k < n - 1; ++k) d[k] = Op::apply(d[k], src[k], key[k], 0xFF);
    } else {
        const int sh = p.shift, back = 8 - sh;
        for (int k = 1; k < n - 1; ++k)
            d[k] = Op::apply(d[k], static_cast<uint8_t>((src[k - 1] << back) | (src[k] >> sh)),
                             static_cast<uint8_t>((key[k - 1] << back) | (key[k] >> sh)), 0xFF);
    }
    d[n - 1] = Op::apply(d[n - 1], s.last(n - 1), t.last(n - 1), p.right);
}

template <typename Op>
void blit_line(uint8_t* d, const uint8_t* src, const Placement& p) {
    blit_line<Op>(d, src, src, p);
}

// A whole plane of `height` lines; `src` null gives an all-zero source.
template <typename Op>
void blit_plane(uint8_t* plane, const uint8_t* src, const Placement& p) {
    static constexpr std::array<uint8_t, pc98::kBytesPerLine + 1> kZeroLine{};
    uint8_t* d = plane + p.offset;
    for (int line = 0; line < p.height; ++line, d += pc98::kBytesPerLine) {
        blit_line<Op>(d, src ? src + static_cast<size_t>(line * p.bpl) : kZeroLine.data(), p);
    }
}

void blit_plane(int mode, uint8_t* plane, const uint8_t* src, const Placement& p) {
    switch (mode) {
        case kRasterCopy: return blit_plane<OpCopy>(plane, src, p);
        case kRasterInvert: return blit_plane<OpInvert>(plane, src, p);
        case kRasterOr: return blit_plane<OpOr>(plane, src, p);
        case kRasterAnd: return blit_plane<OpAnd>(plane, src, p);
        case kRasterXor: return blit_plane<OpXor>(plane, src, p);
        default: return blit_plane<OpClear>(plane, src, p);
    }
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The common set-up: reads the bitmap's size into the parameters and checks the rectangle.
int16_t set_up(int16_t x, int16_t y, const uint8_t* bitmap, int16_t colour, int16_t mode, Placement& p) {
    BlitParams& b = blit_params;
    b.mode = mode;
    b.x = x;
    b.y = y;
    b.bitmap = bitmap;
    b.colour = colour;
    b.width = static_cast<int16_t>(le16(bitmap));
    b.height = static_cast<int16_t>(le16(bitmap + 2));
    // The mode is compared unsigned: anything outside 0-5 is mode 5.
    b.effective_mode = static_cast<uint16_t>(mode) > kRasterMask ? int16_t{kRasterMask} : mode;
    // In this order: the corner, the size, the far edges; a refusal names the first that fails.
    if (x < 0 || y < 0) return kBlitOutside;
    if (b.width < 1 || b.height < 1) return kBlitEmpty;
    const int right = x + b.width - 1, bottom = y + b.height - 1;
    if (right > kClipRight || bottom > kClipBottom) return kBlitOutside;
    b.right = static_cast<int16_t>(right);
    b.bottom = static_cast<int16_t>(bottom);
    p.bpl = (b.width + 7) / 8;
    p.height = b.height;
    b.plane_size = static_cast<uint16_t>(p.bpl * p.height);
    p.offset = static_cast<size_t>(pc98::kBytesPerLine * y + x / 8);
    p.bytes = right / 8 - x / 8 + 1;
    p.shift = x % 8;
    p.left = static_cast<uint8_t>(0xFF >> p.shift);
    p.right = static_cast<uint8_t>(0xFF << (7 - right % 8));
    return kBlitDone;
}

}  // namespace

int16_t put_bitmap(int16_t x, int16_t y, const uint8_t* bitmap, int16_t mode) {
    Placement p;
    const int16_t r = set_up(x, y, bitmap, 0, mode, p);
    if (r != kBlitDone) return r;
    const int planes = graphics_plane_count();
    if (kBitmapHead + size_t(planes) * p.bpl * p.height > blit_params.size_limit) return kBlitTooLarge;
    const uint8_t* data = bitmap + kBitmapHead;
    const size_t plane_size = blit_params.plane_size;
    const int m = blit_params.effective_mode;
    blit_params.kind = m == kRasterMask ? 2 : 1;
    if (m != kRasterMask) {
        // Line by line or plane by plane writes the same bytes; whole planes are faster.
        for (int plane = 0; plane < planes; ++plane) blit_plane(m, screen_plane(plane), data + plane * plane_size, p);
        return kBlitDone;
    }
    // First clear every plane where the bitmap's colour is not 0, then OR the colours in. Each
    // line depends on nothing but itself, so both passes are made line by line.
    std::array<uint8_t*, 4> screen{};
    for (int plane = 0; plane < planes; ++plane) screen[size_t(plane)] = screen_plane(plane) + p.offset;
    std::array<uint8_t, pc98::kBytesPerLine> mask_line{};
    for (int line = 0; line < p.height; ++line) {
        const uint8_t* src = data + static_cast<size_t>(line * p.bpl);
        for (int k = 0; k < p.bpl; ++k) {
            uint8_t v = 0;
            for (int plane = 0; plane < planes; ++plane) v = static_cast<uint8_t>(v | src[plane * plane_size + size_t(k)]);
            mask_line[static_cast<size_t>(k)] = v;
        }
        const size_t at = static_cast<size_t>(line * pc98::kBytesPerLine);
        for (int plane = 0; plane < planes; ++plane)
            blit_line<OpClearThenOr>(screen[size_t(plane)] + at, src + plane * plane_size, mask_line.data(), p);
    }
    return kBlitDone;
}

int16_t put_mask_bitmap(int16_t x, int16_t y, const uint8_t* bitmap, int16_t colour, int16_t mode) {
    Placement p;
    const int16_t r = set_up(x, y, bitmap, colour, mode, p);
    if (r != kBlitDone) return r;
    blit_params.kind = 0;
    const uint8_t* data = bitmap + kBitmapHead;
    const int m = blit_params.effective_mode;
    for (int plane = 0; plane < graphics_plane_count(); ++plane) {
        uint8_t* screen = screen_plane(plane);
        if (colour & kPlaneBits[static_cast<size_t>(plane)]) {
            blit_plane(m == kRasterMask ? kRasterOr : m, screen, data, p);
        } else if (m == kRasterMask) {
            blit_plane<OpClear>(screen, data, p);
        } else if (m != kRasterOr && m != kRasterXor) {
            blit_plane(m, screen, nullptr, p);  // 0 and 3 clear the rectangle, 1 sets it
        }
    }
    return kBlitDone;
}

namespace {

constexpr int kMaxScale = 15;
constexpr int kMaxCell = 16 * kMaxScale;

// A monochrome pixel grid of up to 16 x 16 pixels.
struct Grid {
    int w = 0, h = 0;
    std::array<std::array<uint8_t, 16>, 16> px{};
};

// The BIOS's pattern of a character into a 16 x 16 grid: a one-byte code (or an 8-dot-wide
// pattern) fills the left 8 columns.
Grid read_font_grid(uint16_t code) {
    pc98::Machine& m = pc98::machine();
    const pc98::FarPtr buffer = font_buffer();
    m.fill8(buffer, 0, 34);
    read_font_pattern(buffer, code);
    std::array<uint8_t, 34> raw{};
    m.read_block(buffer, raw);
    const bool wide = raw[0] == 0x02;
    Grid g;
    g.w = code >= 0x100 ? 16 : 8;
    g.h = 16;
    for (int row = 0; row < 16; ++row) {
        const uint8_t left = wide ? raw[2 + 2 * size_t(row)] : raw[2 + size_t(row)];
        const uint8_t right = wide ? raw[3 + 2 * size_t(row)] : 0;
        for (int c = 0; c < 8; ++c) {
            g.px[size_t(row)][size_t(c)] = (left >> (7 - c)) & 1;
            g.px[size_t(row)][size_t(8 + c)] = (right >> (7 - c)) & 1;
        }
    }
    return g;
}

// Columns c0 ... c0 + 7 of a 16-line grid, turned a quarter turn counter-clockwise when vertical
// (the right column becomes the top row).
Grid half_of(const Grid& g, int c0, bool vertical) {
    Grid out;
    if (!vertical) {
        out.w = 8;
        out.h = 16;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c) out.px[size_t(r)][size_t(c)] = g.px[size_t(r)][size_t(c0 + c)];
        return out;
    }
    out.w = 16;
    out.h = 8;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c) out.px[size_t(r)][size_t(c)] = g.px[size_t(c)][size_t(c0 + 7 - r)];
    return out;
}

// A scaled mask bitmap: each pixel an hs x vs block; a factor 0 halves that direction, each
// output pixel the OR of two neighbours.
using CellBitmap = std::array<uint8_t, kBitmapHead + (kMaxCell / 8) * kMaxCell>;

void scale_into(const Grid& g, int hs, int vs, CellBitmap& out) {
    const int w = hs ? g.w * hs : g.w / 2, h = vs ? g.h * vs : g.h / 2;
    const int bpl = (w + 7) / 8;
    out[0] = static_cast<uint8_t>(w);
    out[1] = static_cast<uint8_t>(w >> 8);
    out[2] = static_cast<uint8_t>(h);
    out[3] = static_cast<uint8_t>(h >> 8);
    std::fill(out.begin() + kBitmapHead, out.begin() + kBitmapHead + static_cast<ptrdiff_t>(bpl * h), uint8_t{0});
    const auto lit = [&](int ox, int oy) {
        const int x0 = hs ? ox / hs : 2 * ox, x1 = hs ? x0 : 2 * ox + 1;
        const int y0 = vs ? oy / vs : 2 * oy, y1 = vs ? y0 : 2 * oy + 1;
        return g.px[size_t(y0)][size_t(x0)] | g.px[size_t(y0)][size_t(x1)] | g.px[size_t(y1)][size_t(x0)] |
               g.px[size_t(y1)][size_t(x1)];
    };
    for (int oy = 0; oy < h; ++oy)
        for (int ox = 0; ox < w; ++ox)
            if (lit(ox, oy)) out[kBitmapHead + size_t(oy * bpl + ox / 8)] |= static_cast<uint8_t>(0x80 >> (ox % 8));
}

int cell_size(int scale, int unit) { return scale ? unit * scale : unit / 2; }

}  // namespace

void draw_font_char(int16_t x, int16_t y, int16_t hs, int16_t vs, int16_t vertical, int16_t colour, int16_t mode,
                    uint16_t code) {
    // Bounded: scales above 15 (beyond what a drawing list can give) are taken as 15.
    int h_scale = std::clamp<int>(hs, 0, kMaxScale), v_scale = std::clamp<int>(vs, 0, kMaxScale);
    const Grid glyph = read_font_grid(code);
    int w = cell_size(h_scale, 8), h = cell_size(v_scale, 16);
    int px = x, py = y;
    if (vertical) {
        std::swap(h_scale, v_scale);
        std::swap(w, h);
        py -= h;
    }
    CellBitmap cell{};
    scale_into(half_of(glyph, 0, vertical), h_scale, v_scale, cell);
    put_mask_bitmap(static_cast<int16_t>(px), static_cast<int16_t>(py), cell.data(), colour, mode);
    if (glyph.w == 16) {
        scale_into(half_of(glyph, 8, vertical), h_scale, v_scale, cell);
        if (vertical) py -= h;
        else px += w;
        put_mask_bitmap(static_cast<int16_t>(px), static_cast<int16_t>(py), cell.data(), colour, mode);
    }
}

int16_t draw_font_text(int16_t x, int16_t y, int16_t hs, int16_t vs, int16_t vertical, int16_t colour, int16_t mode,
                       const char* text, int16_t spacing) {
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    const int unit = cell_size(std::clamp<int>(hs, 0, kMaxScale), 8);
    int px = x, py = y;
    while (*s) {
        uint16_t code = *s++;
        int advance = unit;
        if (sjis_is_lead(static_cast<uint8_t>(code))) {
            if (*s == 0) break;  // a lead byte without its trail ends the string
            code = static_cast<uint16_t>(code << 8 | *s++);
            advance = 2 * unit;
        }
        draw_font_char(static_cast<int16_t>(px), static_cast<int16_t>(py), hs, vs, vertical, colour, mode, code);
        advance += spacing;
        if (vertical) py -= advance;
        else px += advance;
    }
    return 0;
}

}  // namespace game
