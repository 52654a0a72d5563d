// The shooting gallery: a western street at dusk with the counter that carries the ammunition and
// damage displays, and the gunmen in four sizes. Shown with the plain standard palette.
#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "shapes.h"

namespace art {

namespace {

constexpr int kBlack = 0, kBlue = 1, kRed = 2, kCyan = 5, kYellow = 6, kWhite = 7;
constexpr int kGrey = 8, kNavy = 9, kMaroon = 10, kPlum = 11, kTeal = 13, kOlive = 14, kSilver = 15;

// The picture's origin on the screen.
constexpr int kOx = 48, kOy = 80;
constexpr int kW = 544, kH = 216;

// Screen rectangles the gallery uses, in picture coordinates.
constexpr int kHudTop = 186;          // the counter's top edge (screen 266)
constexpr int kBulletY0 = 288 - kOy, kBulletY1 = 295 - kOy;
constexpr int kBulletX0 = 144 - kOx;  // fifteen cells of 24
constexpr int kIconY0 = 272 - kOy;
constexpr int kPatchX0 = 504 - kOx, kPatchX1 = 535 - kOx;
constexpr int kDamageX0 = 145 - kOx, kDamageX1 = 494 - kOx, kDamageY0 = 273 - kOy, kDamageY1 = 277 - kOy;

// Vanishing point of the street.
constexpr double kVx = 292, kVy = 66;

void building_front(Canvas& c, int x0, int y0, int x1, int y1, int wall, int trim, bool saloon) {
    c.fill_rect(x0, y0, x1, y1, wall);
    c.shade(x0, y0, x1, y1, [&](int x, int y) { return (x - x0) % 6 == 0 ? blend(x, y, 0.5, wall, kBlack) : -1; });   // planks
    c.fill_rect(x0 - 2, y0 - 4, x1 + 2, y0 + 1, trim);
    // Windows with warm light, and a door.
    for (int wx = x0 + 6; wx + 12 < x1 - 4; wx += 20) {
        if (std::abs((wx + 6) - (x0 + x1) / 2) < 12) continue;
        c.fill_rect(wx, y0 + 10, wx + 11, y0 + 24, kBlack);
        c.fill_rect(wx + 1, y0 + 11, wx + 10, y0 + 23, kYellow);
        c.fill_rect(wx + 5, y0 + 11, wx + 6, y0 + 23, kOlive);
        c.fill_rect(wx + 1, y0 + 17, wx + 10, y0 + 17, kOlive);
    }
    const int dx = (x0 + x1) / 2;
    c.fill_rect(dx - 8, y1 - 26, dx + 8, y1, kBlack);
    if (saloon) {
        c.fill_rect(dx - 7, y1 - 20, dx - 1, y1 - 8, kOlive);   // swinging doors
        c.fill_rect(dx + 1, y1 - 20, dx + 7, y1 - 8, kOlive);
    }
}

Canvas draw_range() {
    Canvas c(kW, kH, standard(0), kBlack);
    // Dusk sky.
    c.shade(0, 0, kW - 1, 70, [&](int x, int y) { return ramp(x, y, y / 70.0, {kNavy, kBlue, kPlum, kMaroon, kRed}); });
    for (int i = 0; i < 40; ++i) c.set((i * 173) % kW, (i * 29) % 26, i % 3 ? kSilver : kWhite);
    c.ellipse(420, 58, 16, 16, kYellow);   // the setting sun behind the roofs
    c.ellipse(420, 58, 12, 12, kWhite);
    // Distant hills.
    c.shade(0, 40, kW - 1, 80, [&](int x, int y) {
        const double hill = 60 - 8 * std::sin(x / 37.0) - 5 * std::sin(x / 13.0 + 1);
        return y > hill ? blend(x, y, 0.5, kPlum, kNavy) : -1;
    });
    // The street: dirt, darker towards the viewer's feet, with wheel ruts converging.
    c.shade(0, 66, kW - 1, kHudTop - 1, [&](int x, int y) {
        const double t = (y - 66) / 120.0;
        int col = ramp(x, y, 0.2 + t * 0.7, {kSilver, kOlive, kMaroon});
        for (double off : {-60.0, 60.0}) {
            const double rx = kVx + off * (y - kVy) / 40.0;
            if (std::abs(x - rx) < 0.6 + (y - kVy) / 60.0) col = kMaroon;
        }
        return col;
    });
    // Far buildings across the street: the saloon in the middle.
    building_front(c, 150, 22, 232, 106, kMaroon, kOlive, false);
    building_front(c, 236, 10, 350, 106, kOlive, kMaroon, true);
    building_front(c, 354, 26, 440, 106, kTeal, kSilver, false);
    c.fill_rect(252, 2, 334, 16, kBlack);
    c.fill_rect(254, 4, 332, 14, kYellow);
    c.text(293 - Canvas::text_width("SALOON") / 2, 1, "SALOON", kMaroon);
    // Porch roof and posts of the saloon.
    c.fill_rect(232, 60, 354, 64, kSilver);
    for (int x = 240; x <= 346; x += 26) c.fill_rect(x, 64, x + 2, 106, kOlive);
    // Left and right rows of buildings in perspective.
    auto side = [&](bool left) {
        c.shade(0, 0, kW - 1, kHudTop - 1, [&](int x, int y) {
            // The facade plane runs from the picture edge to the far buildings.
            const double xf = left ? x : kW - 1 - x;           // distance from the picture's side
            const double xfar = left ? 150 : kW - 1 - 440;     // where the row meets the far buildings
            if (xf > xfar) return -1;
            const double u = xf / xfar;                         // 0 at the edge, 1 at the far end
            const double top = (left ? -10 : 0) + u * (left ? 32 : 36);
            const double bottom = 176 - u * 70;
            if (y < top || y > bottom) return -1;
            const int wall = left ? kOlive : kMaroon;
            // Vertical boards and a window every so often.
            const int seg = static_cast<int>(std::pow(u, 0.6) * 9);
            const double segpos = std::pow(u, 0.6) * 9 - seg;
            if (segpos < 0.06) return kBlack;
            const double wy = top + (bottom - top) * 0.25, wy1 = top + (bottom - top) * 0.5;
            if (seg % 2 == 1 && segpos > 0.3 && segpos < 0.8 && y > wy && y < wy1) return seg % 4 == 1 ? kYellow : kBlack;
            return blend(x, y, 0.25 + 0.3 * (1 - u), wall, kBlack);
        });
    };
    side(true);
    side(false);
    // Cornices along the tops of the side rows, and their posts.
    c.line(0, -6, 150, 26, kSilver, 2);
    c.line(kW - 1, 4, 440, 30, kSilver, 2);
    for (int i = 0; i < 5; ++i) {
        const double u = 0.15 + i * 0.19;
        const double xl = 150 * u, xr = kW - 1 - (kW - 1 - 440) * u;
        c.line(xl, -10 + u * 32 + 30, xl, 176 - u * 70, kMaroon, 3 - u * 2);
        c.line(xr, u * 36 + 30, xr, 176 - u * 70, kOlive, 3 - u * 2);
    }
    // Signs on the far buildings, between the lit windows beside them.
    c.fill_rect(169, 30, 215, 44, kBlack);
    c.fill_rect(170, 31, 214, 43, kSilver);
    c.text(192 - Canvas::text_width("HOTEL") / 2, 29, "HOTEL", kMaroon);
    c.fill_rect(374, 34, 418, 48, kBlack);
    c.fill_rect(375, 35, 417, 47, kYellow);
    c.text(396 - Canvas::text_width("BANK") / 2, 33, "BANK", kNavy);
    // Porch boardwalks along both sides.
    c.polygon({{0, 178}, {150, 108}, {150, 112}, {0, 186}}, kSilver);
    c.polygon({{kW - 1.0, 178}, {440, 108}, {440, 112}, {kW - 1.0, 186}}, kSilver);
    // Things to hide behind: barrels, crates, a water trough.
    auto barrel = [&](double x, double y, double s) {
        c.round_rect(static_cast<int>(x - 9 * s), static_cast<int>(y - 22 * s), static_cast<int>(x + 9 * s), static_cast<int>(y), 3 * s, kOlive);
        c.fill_rect(static_cast<int>(x - 9 * s), static_cast<int>(y - 17 * s), static_cast<int>(x + 9 * s), static_cast<int>(y - 16 * s), kGrey);
        c.fill_rect(static_cast<int>(x - 9 * s), static_cast<int>(y - 6 * s), static_cast<int>(x + 9 * s), static_cast<int>(y - 5 * s), kGrey);
        c.fill_rect(static_cast<int>(x - 2 * s), static_cast<int>(y - 22 * s), static_cast<int>(x - 1 * s), static_cast<int>(y), kMaroon);
    };
    barrel(28, 176, 1.6);
    barrel(60, 160, 1.3);
    barrel(498, 166, 1.4);
    barrel(182, 106, 0.8);
    auto crate = [&](int x, int y, int s) {
        c.fill_rect(x, y - s, x + s, y, kOlive);
        c.frame_rect(x, y - s, x + s, y, kMaroon, 2);
        c.line(x, y - s, x + s, y, kMaroon, 2);
    };
    crate(470, 150, 26);
    crate(104, 128, 20);
    crate(410, 106, 14);
    // A water trough on short legs.
    c.fill_rect(116, 148, 172, 164, kOlive);
    c.frame_rect(116, 148, 172, 164, kMaroon, 2);
    c.fill_rect(119, 150, 169, 152, kCyan);
    c.fill_rect(119, 150, 169, 150, kWhite);
    c.fill_rect(120, 165, 123, 172, kMaroon);
    c.fill_rect(165, 165, 168, 172, kMaroon);
    c.fill_rect(116, 156, 172, 156, kMaroon);

    // The counter with its displays.
    c.shade(0, kHudTop, kW - 1, kH - 1, [&](int x, int y) {
        if (y < kHudTop + 4) return y == kHudTop ? kSilver : kOlive;
        return blend(x, y, 0.35 + ((x / 48) % 2) * 0.1, kMaroon, kBlack);
    });
    // Ammunition well: icons of the spare magazines, the bullet strip, the spare patch, all on black.
    c.fill_rect(0, kIconY0, 95, kH - 1, kBlack);
    c.fill_rect(kBulletX0, kBulletY0, kBulletX0 + 15 * 24 - 1, kBulletY1, kBlack);
    c.fill_rect(kPatchX0, kIconY0, kPatchX1, kH - 1, kBlack);
    for (int m = 0; m < 3; ++m) {   // the icons at screen x 48, 80, 112
        const int x = 32 * m + 4;
        c.fill_rect(x, kIconY0 + 3, x + 22, kIconY0 + 20, kGrey);
        c.fill_rect(x + 2, kIconY0 + 5, x + 20, kIconY0 + 18, kSilver);
        c.fill_rect(x + 16, kIconY0 + 20, x + 20, kIconY0 + 23, kGrey);
        for (int b = 0; b < 4; ++b) c.fill_rect(x + 4 + b * 4, kIconY0 + 7, x + 5 + b * 4, kIconY0 + 11, kYellow);
    }
    for (int k = 0; k < 15; ++k) {   // cartridges lying sideways
        const int x = kBulletX0 + 24 * k + 2;
        c.fill_rect(x, kBulletY0 + 1, x + 13, kBulletY1 - 1, kYellow);
        c.fill_rect(x, kBulletY0 + 1, x + 1, kBulletY1 - 1, kOlive);
        c.fill_rect(x + 14, kBulletY0 + 2, x + 18, kBulletY1 - 2, kSilver);
        c.set(x + 19, kBulletY0 + 3, kSilver);
        c.set(x + 19, kBulletY0 + 4, kSilver);
        c.fill_rect(x + 3, kBulletY0 + 2, x + 11, kBulletY0 + 2, kWhite);
    }
    // The damage channel, framed; the gallery fills it with red blocks.
    c.fill_rect(kDamageX0 - 1, kDamageY0 - 2, kDamageX1 + 2, kDamageY1 + 2, kGrey);
    c.fill_rect(kDamageX0, kDamageY0, kDamageX1, kDamageY1, kBlack);
    for (int i = 1; i < 14; ++i) c.set(kDamageX0 + 25 * i, kDamageY1 + 2, kSilver);
    c.text(kPatchX1 + 6, kHudTop + 6, "AMMO", kYellow);
    return c;
}

// A gunman standing with his pistol raised towards the viewer, drawn to fill w x h.
Canvas draw_gunman(int w, int h, int shirt, int hat) {
    Canvas c(w, h, standard(0), kBlack);
    auto X = [&](double u) { return u * w; };
    auto Y = [&](double v) { return v * h; };
    const int skin = kWhite;
    // Legs and boots.
    c.polygon({{X(0.30), Y(0.58)}, {X(0.49), Y(0.58)}, {X(0.46), Y(0.94)}, {X(0.30), Y(0.94)}}, kNavy);
    c.polygon({{X(0.51), Y(0.58)}, {X(0.70), Y(0.58)}, {X(0.70), Y(0.94)}, {X(0.54), Y(0.94)}}, kNavy);
    c.fill_rect(static_cast<int>(X(0.26)), static_cast<int>(Y(0.92)), static_cast<int>(X(0.47)), h - 1, kOlive);
    c.fill_rect(static_cast<int>(X(0.53)), static_cast<int>(Y(0.92)), static_cast<int>(X(0.74)), h - 1, kOlive);
    // Torso with a vest, belt and holster.
    c.polygon({{X(0.20), Y(0.31)}, {X(0.80), Y(0.31)}, {X(0.72), Y(0.60)}, {X(0.28), Y(0.60)}}, shirt);
    c.polygon({{X(0.22), Y(0.32)}, {X(0.42), Y(0.32)}, {X(0.40), Y(0.58)}, {X(0.29), Y(0.58)}}, kGrey);
    c.polygon({{X(0.58), Y(0.32)}, {X(0.78), Y(0.32)}, {X(0.71), Y(0.58)}, {X(0.60), Y(0.58)}}, kGrey);
    c.fill_rect(static_cast<int>(X(0.28)), static_cast<int>(Y(0.56)), static_cast<int>(X(0.72)), static_cast<int>(Y(0.61)), kOlive);
    c.fill_rect(static_cast<int>(X(0.46)), static_cast<int>(Y(0.56)), static_cast<int>(X(0.54)), static_cast<int>(Y(0.61)), kYellow);
    c.fill_rect(static_cast<int>(X(0.66)), static_cast<int>(Y(0.58)), static_cast<int>(X(0.78)), static_cast<int>(Y(0.72)), kMaroon);
    // Left arm hanging, right arm raised with the gun pointing out of the picture.
    c.line(X(0.22), Y(0.34), X(0.16), Y(0.56), shirt, std::max(2.0, w * 0.12));
    c.ellipse(X(0.16), Y(0.58), std::max(1.0, w * 0.06), std::max(1.0, h * 0.03), skin);
    c.line(X(0.76), Y(0.34), X(0.62), Y(0.44), shirt, std::max(2.0, w * 0.12));
    c.ellipse(X(0.56), Y(0.44), std::max(1.2, w * 0.08), std::max(1.2, h * 0.045), kGrey);     // gun seen end-on
    c.ellipse(X(0.56), Y(0.44), std::max(0.6, w * 0.035), std::max(0.6, h * 0.02), kNavy);
    c.ellipse(X(0.62), Y(0.47), std::max(1.0, w * 0.06), std::max(1.0, h * 0.035), skin);
    // Head with a bandana over the chin, eyes under the brim, and the hat.
    c.shade(0, 0, w - 1, h - 1, [&](int x, int y) {
        const double dx = (x + 0.5 - X(0.5)) / X(0.15), dy = (y + 0.5 - Y(0.2)) / Y(0.09);
        return dx * dx + dy * dy <= 1 ? blend(x, y, 0.5, kOlive, kWhite) : -1;
    });
    c.polygon({{X(0.34), Y(0.235)}, {X(0.66), Y(0.235)}, {X(0.5), Y(0.32)}}, kRed);
    c.fill_rect(static_cast<int>(X(0.35)), static_cast<int>(Y(0.235)), static_cast<int>(X(0.65)), static_cast<int>(Y(0.265)), kRed);
    const double eye_r = std::max(0.5, w * 0.03);
    c.ellipse(X(0.42), Y(0.185), eye_r, eye_r, kNavy);
    c.ellipse(X(0.58), Y(0.185), eye_r, eye_r, kNavy);
    c.ellipse(X(0.5), Y(0.135), X(0.46), Y(0.028) + 0.6, hat);
    c.round_rect(static_cast<int>(X(0.31)), static_cast<int>(Y(0.01)), static_cast<int>(X(0.69)), static_cast<int>(Y(0.13)), std::max(1.0, w * 0.06), hat);
    c.fill_rect(static_cast<int>(X(0.31)), static_cast<int>(Y(0.1)), static_cast<int>(X(0.69)), static_cast<int>(Y(0.12)), kMaroon);
    c.outline_against(0, kNavy);
    return c;
}

}  // namespace

std::vector<PictureSource> range_pictures() {
    return {
        {"fgt1.pex", false, draw_range},
        {"gunman1.ped", true, [] { return draw_gunman(48, 83, kMaroon, kOlive); }},
        {"gunman2.ped", true, [] { return draw_gunman(32, 56, kBlue, kGrey); }},
        {"gunman3.ped", true, [] { return draw_gunman(24, 46, kTeal, kOlive); }},
        {"gunman4.ped", true, [] { return draw_gunman(16, 30, kMaroon, kGrey); }},
    };
}

}  // namespace art
