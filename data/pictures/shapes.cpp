/*
 * Draws four motifs around a centre (cx, cy). The heart and the spade test each pixel against one
 * implicit curve, while the star and the sparkle are polygons whose corners are worked out here.
 */
#include "shapes.h"

#include <cmath>
#include <numbers>

namespace art {

namespace {
// Implicit heart curve, scaled so that size is about half its width.
bool in_heart(double x, double y) {
    // The curve's lobes lie toward positive y, so the flip puts them at smaller y on the canvas.
    y = -y;
    const double a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}
}  // namespace

void draw_heart(Canvas& c, double cx, double cy, double size, int colour) {
    c.shade(static_cast<int>(cx - size * 1.3), static_cast<int>(cy - size * 1.3), static_cast<int>(cx + size * 1.3),
            static_cast<int>(cy + size * 1.4), [&](int x, int y) {
                // Tests the pixel's centre. The 0.1 moves the heart about 0.09 of size toward
                // larger y, where the box reaches 1.4.
                return in_heart((x + 0.5 - cx) / size * 1.15, (y + 0.5 - cy) / size * 1.15 - 0.1) ? colour : -1;
            });
}

void draw_spade(Canvas& c, double cx, double cy, double size, int colour) {
    c.shade(static_cast<int>(cx - size * 1.3), static_cast<int>(cy - size * 1.4), static_cast<int>(cx + size * 1.3),
            static_cast<int>(cy + size * 1.3), [&](int x, int y) {
                return in_heart((x + 0.5 - cx) / size * 1.15, -((y + 0.5 - cy) / size * 1.15) - 0.1) ? colour : -1;
            });
    // The upturned heart's notch lies about 0.78 of size below cy; the stem starts at 0.2, inside
    // the body, so no gap shows.
    c.polygon({{cx, cy + size * 0.2}, {cx + size * 0.45, cy + size * 1.2}, {cx - size * 0.45, cy + size * 1.2}}, colour);
}

void draw_star(Canvas& c, double cx, double cy, double r_outer, double r_inner, int colour) {
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, the first at (cx, cy - r_outer); even ones are tips.
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 == 0 ? r_outer : r_inner;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    c.polygon(pts, colour);
}

void draw_sparkle(Canvas& c, double cx, double cy, double size, int colour) {
    const double k = size * 0.22;
    c.polygon({{cx, cy - size}, {cx + k, cy - k}, {cx + size, cy}, {cx + k, cy + k}, {cx, cy + size}, {cx - k, cy + k},
               {cx - size, cy}, {cx - k, cy - k}}, colour);
}

}  // namespace art
