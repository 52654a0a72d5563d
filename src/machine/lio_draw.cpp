// Lines, boxes, circles, arcs and paint of the graphics ROM. Everything is drawn on the access
// page and clipped to the view window; coordinates anywhere in the 16-bit range are accepted.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "machine/lio.h"

namespace pc98::lio {

namespace {

// Result bytes in AH.
constexpr uint8_t kOk = 0x00;
constexpr uint8_t kBadParameter = 0x05;
constexpr uint8_t kWorkAreaFull = 0x07;  // a paint needed more seeds than its work area holds

constexpr uint8_t kFlagStart = 0x01;        // GCIRCLE: an arc from the start point
constexpr uint8_t kFlagStartRadius = 0x02;  // a radius drawn to the start of the arc
constexpr uint8_t kFlagEnd = 0x04;          // the arc ends at the end point
constexpr uint8_t kFlagEndRadius = 0x08;    // a radius drawn to the end of the arc
constexpr uint8_t kFlagArc = 0x10;          // only the part from start to end
constexpr uint8_t kFlagFill = 0x20;
constexpr uint8_t kFlagTile = 0x40;         // the fill byte is a tile length

constexpr size_t kMaxTileBytes = 255;

int16_t word_at(const Machine& m, FarPtr block, uint16_t off) { return static_cast<int16_t>(m.read16(block + off)); }
uint8_t byte_at(const Machine& m, FarPtr block, uint16_t off) { return m.read8(block + off); }
FarPtr far_at(const Machine& m, FarPtr block, uint16_t off) { return FarPtr::from_packed(m.read32(block + off)); }

struct Clip {
    int x1, y1, x2, y2;
};

Clip view_of(const Machine& m) {
    const LioState& l = m.state().lio;
    return {l.view_x1, l.view_y1, l.view_x2, l.view_y2};
}

// Plane bytes a tile row holds: four in 16-colour mode, three otherwise.
int tile_planes(const Machine& m) { return m.state().lio.palette_mode == 2 ? 4 : 3; }

// What a span is painted with: one colour, or a tile of rows of plane bytes repeating down the
// screen, aligned to the screen's own bytes and lines.
using TileBytes = std::array<uint8_t, kMaxTileBytes>;
struct Brush {
    uint8_t colour = 0;
    int rows = 0;    // 0: solid colour
    int planes = 3;
    const uint8_t* tile = nullptr;

    static Brush solid(uint8_t c) { return Brush{static_cast<uint8_t>(c & 15), 0, 3, nullptr}; }
    // Reads the tile into `store`; false when it is too short to hold one row.
    bool load_tile(const Machine& m, FarPtr at, uint8_t length, TileBytes& store) {
        planes = tile_planes(m);
        rows = length / planes;
        if (rows == 0) return false;
        for (size_t i = 0; i < length; ++i) store[i] = m.read8(at + static_cast<uint16_t>(i));
        tile = store.data();
        return true;
    }
    uint8_t bits(int plane, int y) const {
        if (rows == 0) return (colour >> plane) & 1 ? 0xFF : 0x00;
        if (plane >= planes) return 0x00;
        return tile[(y % rows) * planes + plane];
    }
};

// Paints pixels x1..x2 of line y, clipped to `c`.
void span(Machine& m, const Clip& c, const Brush& b, int x1, int x2, int y) {
    if (y < c.y1 || y > c.y2) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, c.x1);
    x2 = std::min(x2, c.x2);
    if (x1 > x2) return;
    write_row(m, x1, x2, y, [&b, y](int p) { return b.bits(p, y); });
}

void pixel(Machine& m, const Clip& c, uint8_t colour, int x, int y) {
    if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return;
    span(m, c, Brush::solid(colour), x, x, y);
}

uint8_t colour_at(const Machine& m, int x, int y) {
    const MachineState& s = m.state();
    const auto& page = s.planes[s.graphics.access_page & 1];
    const size_t at = static_cast<size_t>(y * kBytesPerLine + (x >> 3));
    const int bit = 7 - (x & 7);
    uint8_t c = 0;
    for (int p = 0; p < kPlaneCount; ++p) c = static_cast<uint8_t>(c | ((page[static_cast<size_t>(p)][at] >> bit) & 1) << p);
    return c;
}

// A line by Bresenham's rule. The style word gives the pixels drawn, bit 15 first, repeating;
// `phase` carries the style on from one line to the next (the sides of a box).
void line(Machine& m, const Clip& c, uint8_t colour, int x1, int y1, int x2, int y2, uint16_t style, int& phase) {
    if (style == 0xFFFF) {
        if (y1 == y2) return span(m, c, Brush::solid(colour), x1, x2, y1);
    }
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    for (;;) {
        if (style & (0x8000u >> (phase & 15))) pixel(m, c, colour, x, y);
        ++phase;
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

// The sides of a box, the style running on round it.
void box(Machine& m, const Clip& c, uint8_t colour, int x1, int y1, int x2, int y2, uint16_t style) {
    int phase = 0;
    line(m, c, colour, x1, y1, x2, y1, style, phase);
    if (y1 == y2) return;
    line(m, c, colour, x2, y1, x2, y2, style, phase);
    line(m, c, colour, x2, y2, x1, y2, style, phase);
    line(m, c, colour, x1, y2, x1, y1, style, phase);
}

void filled_box(Machine& m, const Clip& c, const Brush& fill, int x1, int y1, int x2, int y2) {
    if (y1 > y2) std::swap(y1, y2);
    for (int y = std::max(y1, c.y1); y <= std::min(y2, c.y2); ++y) span(m, c, fill, x1, x2, y);
}

// --- Ellipses ----------------------------------------------------------------------------------

// The ellipse is drawn row by row: row dy (0 = the centre's row) reaches out to x = outer(dy),
// the outline on it runs from inner(dy) to outer(dy). A row covers the band dy +- 0.5, so flat
// ellipses get flat tops and the outline stays connected.
struct Ellipse {
    int rx, ry;

    int reach(double t) const {
        if (t >= ry + 0.5 || rx == 0) return 0;
        if (ry == 0) return t < 0.5 ? rx : 0;
        const double q = std::max(0.0, 1.0 - (t * t) / (double(ry) * ry));
        return static_cast<int>(std::lround(rx * std::sqrt(q)));
    }
    int outer(int dy) const { return dy == 0 ? rx : reach(dy - 0.5); }
    int inner(int dy) const { return std::min(outer(dy), reach(dy + 0.5)); }
};

// Which directions from the centre an arc covers: counter-clockwise (as the screen shows it)
// from the start direction to the end direction. Directions are taken with the ellipse
// stretched into a circle, so a start point anywhere on a ray from the centre means the same.
struct Sector {
    bool full = true;
    double ax = 1, ay = 0, bx = 1, by = 0;
    double turn = 0;  // cross(a, b)
    double dot = 1;

    static void direction(const Ellipse& e, int dx, int dy, double& ux, double& uy) {
        ux = double(dx) * std::max(e.ry, 1);
        uy = -double(dy) * std::max(e.rx, 1);
        const double len = std::hypot(ux, uy);
        if (len == 0) { ux = 1; uy = 0; return; }
        ux /= len;
        uy /= len;
    }
    bool contains(const Ellipse& e, int dx, int dy) const {
        if (full || (dx == 0 && dy == 0)) return true;
        const double px = double(dx) * std::max(e.ry, 1), py = -double(dy) * std::max(e.rx, 1);
        const double a_p = ax * py - ay * px, p_b = px * by - py * bx;
        if (turn > 0) return a_p >= 0 && p_b >= 0;
        if (turn < 0) return a_p >= 0 || p_b >= 0;
        return a_p >= 0;  // half a turn
    }
    // The point of the ellipse in direction (ux, uy).
    static void on_ellipse(const Ellipse& e, double ux, double uy, int& dx, int& dy) {
        dx = static_cast<int>(std::lround(ux * e.rx));
        dy = static_cast<int>(std::lround(-uy * e.ry));
    }
};

struct Circle {
    int cx, cy;
    Ellipse e;
    Sector sector;
    bool radius_to_start = false, radius_to_end = false;
};

void ellipse_rows(const Circle& k, const Clip& c, auto&& row) {
    const int top = std::max(c.y1, k.cy - k.e.ry), bottom = std::min(c.y2, k.cy + k.e.ry);
    for (int y = top; y <= bottom; ++y) row(y, std::abs(y - k.cy));
}

void outline(Machine& m, const Clip& c, const Circle& k, uint8_t colour) {
    ellipse_rows(k, c, [&](int y, int dy) {
        const int lo = k.e.inner(dy), hi = k.e.outer(dy);
        for (int side : {1, -1}) {
            if (side < 0 && hi == 0) break;
            const int from = std::max(c.x1, std::min(k.cx + side * lo, k.cx + side * hi));
            const int to = std::min(c.x2, std::max(k.cx + side * lo, k.cx + side * hi));
            if (k.sector.full) {
                span(m, c, Brush::solid(colour), from, to, y);
                continue;
            }
            for (int x = from; x <= to; ++x)
                if (k.sector.contains(k.e, x - k.cx, y - k.cy)) pixel(m, c, colour, x, y);
        }
    });
    int phase = 0;
    int dx = 0, dy = 0;
    if (k.radius_to_start) {
        Sector::on_ellipse(k.e, k.sector.ax, k.sector.ay, dx, dy);
        line(m, c, colour, k.cx, k.cy, k.cx + dx, k.cy + dy, 0xFFFF, phase);
    }
    if (k.radius_to_end) {
        Sector::on_ellipse(k.e, k.sector.bx, k.sector.by, dx, dy);
        line(m, c, colour, k.cx, k.cy, k.cx + dx, k.cy + dy, 0xFFFF, phase);
    }
}

void filled(Machine& m, const Clip& c, const Circle& k, const Brush& fill) {
    ellipse_rows(k, c, [&](int y, int dy) {
        const int hi = k.e.outer(dy);
        if (k.sector.full) return span(m, c, fill, k.cx - hi, k.cx + hi, y);
        const int from = std::max(c.x1, k.cx - hi), to = std::min(c.x2, k.cx + hi);
        int run = from;
        for (int x = from; x <= to + 1; ++x) {
            const bool in = x <= to && k.sector.contains(k.e, x - k.cx, y - k.cy);
            if (!in) {
                if (run < x) span(m, c, fill, run, x - 1, y);
                run = x + 1;
            }
        }
    });
}

// --- Paint -------------------------------------------------------------------------------------

// Seed fill of the area around (x, y) bounded by the border colour and the view window. The seeds
// waiting to be scanned (4 bytes each) are kept in the caller's work area, from start to end; a
// fill that needs more stops where it is.
uint8_t paint(Machine& m, FarPtr area, uint16_t start, uint16_t end, int x, int y, const Brush& fill, uint8_t border) {
    const Clip c = view_of(m);
    if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return kOk;
    const uint8_t colours = m.state().lio.palette_mode == 2 ? 15 : 7;
    border &= colours;
    const size_t capacity = end >= start ? (size_t{end} - start + 1) / 4 : 0;
    std::vector<uint8_t> done(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    const auto index = [](int px, int py) { return static_cast<size_t>(py * kScreenWidth + px); };
    const auto open = [&](int px, int py) {
        return !done[index(px, py)] && (colour_at(m, px, py) & colours) != border;
    };
    if (!open(x, y)) return kOk;

    size_t count = 0;
    const auto seed_at = [&](size_t i) { return FarPtr{static_cast<uint16_t>(start + 4 * i), area.seg}; };
    const auto push = [&](int px, int py) {
        if (count == capacity) return false;
        m.write16(seed_at(count), static_cast<uint16_t>(px));
        m.write16(seed_at(count) + 2, static_cast<uint16_t>(py));
        ++count;
        return true;
    };
    if (!push(x, y)) return kWorkAreaFull;
    while (count > 0) {
        --count;
        const int sx = static_cast<int16_t>(m.read16(seed_at(count)));
        const int sy = static_cast<int16_t>(m.read16(seed_at(count) + 2));
        if (!open(sx, sy)) continue;
        int left = sx, right = sx;
        while (left > c.x1 && open(left - 1, sy)) --left;
        while (right < c.x2 && open(right + 1, sy)) ++right;
        for (int px = left; px <= right; ++px) done[index(px, sy)] = 1;
        span(m, c, fill, left, right, sy);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < c.y1 || ny > c.y2) continue;
            bool in_run = false;
            for (int px = left; px <= right; ++px) {
                const bool o = open(px, ny);
                if (o && !in_run && !push(px, ny)) return kWorkAreaFull;
                in_run = o;
            }
        }
    }
    return kOk;
}

}  // namespace

void gpset(Machine& m, Regs& r) {
    const FarPtr b = r.ds_bx();
    pixel(m, view_of(m), byte_at(m, b, 4) & 15, word_at(m, b, 0), word_at(m, b, 2));
    r.set_ah(kOk);
}

// Block: 0 x1, 2 y1, 4 x2, 6 y2, 8 colour, 9 shape (0 line, 1 box, 2 filled box), 10 switch;
// lines and boxes with a switch: 11 style word; filled boxes: 11 fill colour (switch 1), or
// 13 tile length and 14 tile address (switch 2). A filled box is bordered in the colour.
void gline(Machine& m, Regs& r) {
    const FarPtr b = r.ds_bx();
    const Clip c = view_of(m);
    const int x1 = word_at(m, b, 0), y1 = word_at(m, b, 2), x2 = word_at(m, b, 4), y2 = word_at(m, b, 6);
    const uint8_t colour = byte_at(m, b, 8) & 15;
    const uint8_t shape = byte_at(m, b, 9), sw = byte_at(m, b, 10);
    switch (shape) {
        case 0: case 1: {
            const uint16_t style = sw ? static_cast<uint16_t>(word_at(m, b, 11)) : 0xFFFF;
            int phase = 0;
            if (shape == 0) line(m, c, colour, x1, y1, x2, y2, style, phase);
            else box(m, c, colour, x1, y1, x2, y2, style);
            break;
        }
        case 2: {
            Brush fill = Brush::solid(colour);
            if (sw == 1) fill = Brush::solid(byte_at(m, b, 11));
            TileBytes tile;
            if (sw == 2 && !fill.load_tile(m, far_at(m, b, 14), byte_at(m, b, 13), tile)) return r.set_ah(kBadParameter);
            filled_box(m, c, fill, x1, y1, x2, y2);
            box(m, c, colour, x1, y1, x2, y2, 0xFFFF);
            break;
        }
        default: return r.set_ah(kBadParameter);
    }
    r.set_ah(kOk);
}

// Block: 0 cx, 2 cy, 4 rx, 6 ry, 8 colour, 9 flags, 10 start x, 12 start y, 14 end x, 16 end y,
// 18 fill colour (or tile length with flag 40h), 19 tile address. The flags the callers use:
// 00h ellipse, 15h arc, 1Fh arc closed by its two radii, 20h filled, 3Fh filled sector,
// 60h and 7Fh the same two filled with a tile. Filled shapes are outlined in the colour.
void gcircle(Machine& m, Regs& r) {
    const FarPtr b = r.ds_bx();
    const Clip c = view_of(m);
    Circle k;
    k.cx = word_at(m, b, 0);
    k.cy = word_at(m, b, 2);
    k.e = {std::abs(int{word_at(m, b, 4)}), std::abs(int{word_at(m, b, 6)})};
    const uint8_t colour = byte_at(m, b, 8) & 15;
    const uint8_t flags = byte_at(m, b, 9);
    if (flags & (kFlagStart | kFlagEnd | kFlagArc)) {
        Sector& s = k.sector;
        s.full = false;
        Sector::direction(k.e, word_at(m, b, 10) - k.cx, word_at(m, b, 12) - k.cy, s.ax, s.ay);
        Sector::direction(k.e, word_at(m, b, 14) - k.cx, word_at(m, b, 16) - k.cy, s.bx, s.by);
        s.turn = s.ax * s.by - s.ay * s.bx;
        s.dot = s.ax * s.bx + s.ay * s.by;
        if (s.turn == 0 && s.dot > 0) s.full = true;  // start and end in one direction: all of it
        k.radius_to_start = (flags & kFlagStartRadius) != 0;
        k.radius_to_end = (flags & kFlagEndRadius) != 0;
    }
    if (flags & kFlagFill) {
        Brush fill = Brush::solid(byte_at(m, b, 18));
        TileBytes tile;
        if ((flags & kFlagTile) && !fill.load_tile(m, far_at(m, b, 19), byte_at(m, b, 18), tile))
            return r.set_ah(kBadParameter);
        filled(m, c, k, fill);
    }
    outline(m, c, k, colour);
    r.set_ah(kOk);
}

// Block: 0 x, 2 y, 4 fill colour, 5 border colour, 6 end and 8 start of the work area (offsets
// in the block's segment).
void gpaint1(Machine& m, Regs& r) {
    const FarPtr b = r.ds_bx();
    const Brush fill = Brush::solid(byte_at(m, b, 4));
    r.set_ah(paint(m, b, static_cast<uint16_t>(word_at(m, b, 8)), static_cast<uint16_t>(word_at(m, b, 6)),
                   word_at(m, b, 0), word_at(m, b, 2), fill, byte_at(m, b, 5)));
}

// Block: 0 x, 2 y, 5 tile length, 6 tile address, 10 border colour, 16 end and 18 start of the
// work area.
void gpaint2(Machine& m, Regs& r) {
    const FarPtr b = r.ds_bx();
    Brush fill;
    TileBytes tile;
    if (!fill.load_tile(m, far_at(m, b, 6), byte_at(m, b, 5), tile)) return r.set_ah(kBadParameter);
    r.set_ah(paint(m, b, static_cast<uint16_t>(word_at(m, b, 18)), static_cast<uint16_t>(word_at(m, b, 16)),
                   word_at(m, b, 0), word_at(m, b, 2), fill, byte_at(m, b, 10)));
}

}  // namespace pc98::lio
