/*
 * Draws shapes and labels into a row-by-row array of palette indices. After construction every
 * write ends in set, which clips to the canvas, so callers may draw partly outside it. The curved
 * shapes and lines give shade a test for each pixel in a bounding box, while polygons fill spans
 * directly and text turns font bits into small rectangles. Drawing takes effect at once, so later
 * calls cover earlier ones.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "machine/cp932.h"
#include "machine/font_rom.h"
#include "picture/standard_palette.h"

namespace art {

namespace {

// Borrows the font's pattern without owning it; sixteen pixel lines are read from it.
struct Glyph {
    int width = 8;                 // 8 or 16
    const std::uint8_t* rows = nullptr;
    int stride = 1;                // bytes per pixel line
};

std::vector<Glyph> glyphs(std::string_view utf8) {
    const auto sjis = pc98::utf8_to_cp932(utf8);
    if (!sjis) throw std::runtime_error("text not representable in CP932: " + std::string(utf8));
    std::vector<Glyph> out;
    const std::string& s = *sjis;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        // A lead byte at the very end has no partner and is drawn as a single-byte character
        // instead.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < s.size()) {
            const auto jis = pc98::sjis_pair_to_jis(static_cast<std::uint16_t>(b << 8 | static_cast<std::uint8_t>(s[i + 1])));
            ++i;
            // Some two-byte codes have patterns only 8 pixels wide, so the width cannot be told
            // from the number of bytes.
            if (pc98::font::is_half_width(jis)) {
                out.push_back({8, pc98::font::half_width(jis).data(), 1});
            } else {
                const auto pattern = pc98::font::kanji(jis);
                const bool blank = std::all_of(pattern.begin(), pattern.end(), [](std::uint8_t v) { return v == 0; });
                // The ideographic space is meant to be blank; any other empty pattern is a
                // character the font lacks, which would vanish from the picture.
                if (blank && jis != 0x2121) throw std::runtime_error("the font has no glyph for a character of: " + std::string(utf8));
                out.push_back({16, pattern.data(), 2});
            }
        } else {
            out.push_back({8, pc98::font::ank(b).data(), 1});
        }
    }
    return out;
}

bool glyph_bit(const Glyph& g, int gx, int gy) {
    // For gx = 10 in a 16-pixel glyph this takes the second byte of the line, and the mask is
    // 0x20.
    const std::uint8_t byte = g.rows[gy * g.stride + gx / 8];
    return (byte & (0x80 >> (gx % 8))) != 0;
}

}  // namespace

// The background is stored as given, without the masking set applies, so it must be 0 to 15.
Canvas::Canvas(int width, int height, const picture::Palette& palette, int background)
    : width_(width), height_(height), palette_(palette),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), static_cast<std::uint8_t>(background)) {}

void Canvas::set(int x, int y, int colour) {
    // A negative colour means "leave the pixel", as in shade.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || colour < 0) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(colour & 15);
}

int Canvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

// A box whose end lies before its start draws nothing.
void Canvas::fill_rect(int x0, int y0, int x1, int y1, int colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) set(x, y, colour);
}

void Canvas::frame_rect(int x0, int y0, int x1, int y1, int colour, int thickness) {
    // Extra thickness grows inwards, so the outer edge stays at the given corners.
    for (int t = 0; t < thickness; ++t) {
        fill_rect(x0 + t, y0 + t, x1 - t, y0 + t, colour);
        fill_rect(x0 + t, y1 - t, x1 - t, y1 - t, colour);
        fill_rect(x0 + t, y0 + t, x0 + t, y1 - t, colour);
        fill_rect(x1 - t, y0 + t, x1 - t, y1 - t, colour);
    }
}

void Canvas::round_rect(int x0, int y0, int x1, int y1, double radius, int colour) {
    shade(x0, y0, x1, y1, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        // Finds the nearest point of the box shrunk by the radius; a pixel further away than the
        // radius lies outside a corner. With x0 = y0 = 0 and radius 3, pixel 0, 0 is 3.54 away and
        // skipped, while 1, 0 is 2.92 away and drawn. The radius must not exceed half of either
        // side, or the clamp's limits would cross.
        const double cx = std::clamp(px, x0 + radius, x1 + 1 - radius);
        const double cy = std::clamp(py, y0 + radius, y1 + 1 - radius);
        return std::hypot(px - cx, py - cy) <= radius ? colour : -1;
    });
}

void Canvas::shade(int x0, int y0, int x1, int y1, const std::function<int(int, int)>& paint) {
    // Clipping first keeps huge boxes cheap and means paint sees only canvas coordinates. It may
    // read the canvas, but pixels painted earlier in the same call already have their new colour.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_ - 1);
    y1 = std::min(y1, height_ - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int c = paint(x, y);
            if (c >= 0) set(x, y, c);
        }
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, int colour) {
    // Also keeps the divisions below from dividing by zero.
    if (rx <= 0 || ry <= 0) return;
    shade(static_cast<int>(std::floor(cx - rx)), static_cast<int>(std::floor(cy - ry)),
          static_cast<int>(std::ceil(cx + rx)), static_cast<int>(std::ceil(cy + ry)), [&](int x, int y) {
              const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
              return dx * dx + dy * dy <= 1.0 ? colour : -1;
          });
}

void Canvas::ring(double cx, double cy, double r_inner, double r_outer, int colour) {
    shade(static_cast<int>(std::floor(cx - r_outer)), static_cast<int>(std::floor(cy - r_outer)),
          static_cast<int>(std::ceil(cx + r_outer)), static_cast<int>(std::ceil(cy + r_outer)), [&](int x, int y) {
              const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
              return d >= r_inner && d <= r_outer ? colour : -1;
          });
}

void Canvas::polygon(const std::vector<Point>& points, int colour) {
    if (points.size() < 3) return;
    double miny = points[0].y, maxy = points[0].y;
    for (const auto& p : points) {
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    for (int y = std::max(0, static_cast<int>(std::floor(miny))); y <= std::min(height_ - 1, static_cast<int>(std::ceil(maxy))); ++y) {
        const double py = y + 0.5;
        std::vector<double> xs;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point a = points[i], b = points[(i + 1) % points.size()];
            // Each edge includes its upper end and not its lower one, so a corner on the scan line
            // is not counted twice where an edge continues. Horizontal edges never match, which
            // also keeps the divisor from being 0.
            if ((a.y <= py && b.y > py) || (b.y <= py && a.y > py)) xs.push_back(a.x + (py - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Crossings are taken in pairs, so overlapping parts cancel out. A span from 2.2 to
            // 5.7 fills pixels 2 to 5, whose centres lie within it.
            for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) set(x, y, colour);
        }
    }
}

void Canvas::line(double x0, double y0, double x1, double y1, int colour, double thickness) {
    const double r = thickness / 2.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    shade(static_cast<int>(std::floor(std::min(x0, x1) - r - 1)), static_cast<int>(std::floor(std::min(y0, y1) - r - 1)),
          static_cast<int>(std::ceil(std::max(x0, x1) + r + 1)), static_cast<int>(std::ceil(std::max(y0, y1) + r + 1)),
          [&](int x, int y) {
              const double px = x + 0.5, py = y + 0.5;
              // Projects the pixel centre onto the segment. Limiting t to 0..1 gives round ends,
              // and a segment of no length becomes a dot.
              double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
              t = std::clamp(t, 0.0, 1.0);
              const double d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
              // The minimum of 0.5 keeps very thin lines from slipping between pixel centres.
              return d <= std::max(r, 0.5) ? colour : -1;
          });
}

void Canvas::stroke(const std::vector<Point>& points, int colour, double thickness) {
    // The round ends of the segments fill the joints. A single point draws nothing.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour, thickness);
}

void Canvas::outline_against(int exclude, int outline_colour) {
    // Tests run on a copy; otherwise an outline in the excluded colour would count as background
    // for the next pixel and eat through the region.
    const std::vector<std::uint8_t> before = pixels_;
    auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return exclude;
        return before[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (at(x, y) == exclude) continue;
            if (at(x - 1, y) == exclude || at(x + 1, y) == exclude || at(x, y - 1) == exclude || at(x, y + 1) == exclude)
                set(x, y, outline_colour);
        }
}

void Canvas::overlay(const Canvas& figure, int ox, int oy) {
    // Indices are copied unchanged, so both canvases should use the same palette.
    for (int y = 0; y < figure.height(); ++y)
        for (int x = 0; x < figure.width(); ++x)
            if (figure.get(x, y) != 0) set(x + ox, y + oy, figure.get(x, y));
}

// The returned width counts the full glyphs even where they were clipped. Text that cannot be
// converted, or that the font lacks, throws before anything is drawn.
int Canvas::text(int x, int y, std::string_view utf8, int colour, int scale) {
    int cx = x;
    for (const Glyph& g : glyphs(utf8)) {
        for (int gy = 0; gy < 16; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (glyph_bit(g, gx, gy)) fill_rect(cx + gx * scale, y + gy * scale, cx + gx * scale + scale - 1, y + gy * scale + scale - 1, colour);
        cx += g.width * scale;
    }
    return cx - x;
}

int Canvas::text_bordered(int x, int y, std::string_view utf8, int colour, int border, int scale) {
    // The eight shifted copies must come first, or they would cover the text. The border stays one
    // pixel wide at every scale.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) text(x + dx, y + dy, utf8, border, scale);
    return text(x, y, utf8, colour, scale);
}

int Canvas::text_width(std::string_view utf8, int scale) {
    int w = 0;
    for (const Glyph& g : glyphs(utf8)) w += g.width * scale;
    return w;
}

double bayer(int x, int y) {
    static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Thresholds run from 0.03125 to 0.96875, so in blend t = 0 always gives the first colour and
    // t = 1 the second.
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

int ramp(int x, int y, double t, const std::vector<int>& colours) {
    // The list must hold at least one colour; the sizes below would wrap on an empty one.
    if (colours.size() == 1) return colours[0];
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(colours.size() - 1);
    // The limit keeps i + 1 inside the list at t = 1. With three colours, t = 0.75 becomes 1.5: an
    // even mix of the second and third.
    const auto i = std::min(static_cast<std::size_t>(t), colours.size() - 2);
    return blend(x, y, t - static_cast<double>(i), colours[i], colours[i + 1]);
}

picture::Palette standard(int choice) { return picture::standard_palette(choice); }

}  // namespace art
