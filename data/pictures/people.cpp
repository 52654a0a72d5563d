// The heroines' portraits, the staff scene's hosts, the hall's title and bunny girls, and the raid.
#include <cmath>
#include <numbers>

#include "figure.h"
#include "pictures.h"
#include "shapes.h"

namespace art {

namespace {

// Palette 9 names.
constexpr int kBlue = 1, kRed = 2, kMagenta = 3, kGreen = 4, kCyan = 5, kYellow = 6, kWhite = 7;
constexpr int kGrey = 8, kInk = 9, kBrown = 10, kSkin = 12, kOrange = 13, kMahogany = 14, kSilver = 15;
constexpr double kPi = std::numbers::pi;

// Hikari: blonde twin tails, red dress. Aoi: long blue-black hair, blue. Suzune: silver bob,
// lavender. Koharu: brown ponytail, green.
Look hikari() {
    return {.style = HairStyle::TwinTails, .hair = kYellow, .hair_light = kWhite, .hair_dark = kOrange,
            .eye = kRed, .eye_light = kOrange, .cloth = kRed, .cloth_dark = kMahogany, .accent = kWhite,
            .neckwear = Neckwear::Pendant};
}
Look aoi() {
    return {.style = HairStyle::Long, .hair = kBlue, .hair_light = kCyan, .hair_dark = kInk,
            .eye = kBlue, .eye_light = kCyan, .cloth = kWhite, .cloth_dark = kSilver, .accent = kBlue,
            .mouth = Mouth::Calm, .hairband = true, .neckwear = Neckwear::RibbonTie, .fringe = Fringe::Straight};
}
Look suzune() {
    return {.style = HairStyle::Bob, .hair = kSilver, .hair_light = kWhite, .hair_dark = kGrey,
            .eye = kMagenta, .eye_light = kWhite, .cloth = kMagenta, .cloth_dark = kBlue, .accent = kWhite,
            .ribbon = true, .neckwear = Neckwear::Brooch};
}
Look koharu() {
    return {.style = HairStyle::Ponytail, .hair = kBrown, .hair_light = kOrange, .hair_dark = kMahogany,
            .eye = kGreen, .eye_light = kYellow, .cloth = kGreen, .cloth_dark = kBrown, .accent = kYellow,
            .mouth = Mouth::Grin, .neckwear = Neckwear::Scarf, .fringe = Fringe::Swept};
}

constexpr int kPortraitW = 192, kPortraitH = 158;

Canvas portrait(Look look) {
    Canvas c(kPortraitW, kPortraitH, standard(9), 0);
    draw_bust(c, look, 0, 0);
    return c;
}

// Aoi in the evening: her own palette, a sunset behind her.
Canvas aoi_evening() {
    picture::Palette p = standard(9);
    p[8] = 0x359;    // dusk violet
    p[15] = 0x6CA;   // warm light
    p[10] = 0x249;   // deep evening blue
    Canvas c(kPortraitW, kPortraitH, p, 0);
    c.shade(0, 0, kPortraitW - 1, kPortraitH - 1, [&](int x, int y) {
        const double t = y / 158.0;
        return ramp(x, y, t, {10, 10, 8, 13, 15, 6});
    });
    c.ellipse(150, 128, 22, 22, 6);
    c.ellipse(150, 128, 16, 16, 7);
    Canvas fig(kPortraitW, kPortraitH, p, 0);
    Look k = aoi();
    k.mouth = Mouth::Smile;
    k.cloth = kBlue, k.cloth_dark = kInk, k.accent = kWhite;
    k.tilt_left = true;
    draw_bust(fig, k, 0, 0);
    c.overlay(fig, 0, 0);
    return c;
}

bool in_wing(double px, double py, double cx, double cy, double rx, double ry, double angle) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double dx = px - cx, dy = py - cy;
    const double u = (dx * ca + dy * sa) / rx, v = (-dx * sa + dy * ca) / ry;
    return u * u + v * v <= 1.0;
}

// ---- Staff scene hosts (background colour 0) ---------------------------------------------------

Canvas penguin() {
    Canvas c(192, 192, standard(9), 0);
    const double cx = 96;
    c.ellipse(cx, 120, 56, 66, kInk);              // body
    c.ellipse(cx, 130, 40, 54, kWhite);            // belly
    c.ellipse(cx, 62, 44, 40, kInk);               // head
    c.ellipse(cx - 16, 64, 14, 16, kWhite);
    c.ellipse(cx + 16, 64, 14, 16, kWhite);
    c.ellipse(cx - 13, 66, 6, 8, kInk);
    c.ellipse(cx + 13, 66, 6, 8, kInk);
    c.ellipse(cx - 15, 62, 2.5, 3, kWhite);
    c.ellipse(cx + 11, 62, 2.5, 3, kWhite);
    c.polygon({{cx - 12, 84}, {cx + 12, 84}, {cx, 98}}, kOrange);
    c.line(cx - 12, 84, cx + 12, 84, kYellow, 2);
    c.ellipse(cx - 30, 84, 7, 4, kMagenta);
    c.ellipse(cx + 30, 84, 7, 4, kMagenta);
    // Flippers: one raised in greeting.
    c.shade(0, 0, 191, 191, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        const bool raised = in_wing(px, py, cx - 58, 82, 28, 9, -0.8);
        const bool down = in_wing(px, py, cx + 54, 132, 30, 9, 1.15);
        return raised || down ? kInk : -1;
    });
    // Feet and a red bow tie.
    c.ellipse(cx - 22, 184, 18, 7, kOrange);
    c.ellipse(cx + 22, 184, 18, 7, kOrange);
    c.polygon({{cx, 104}, {cx - 16, 96}, {cx - 16, 112}}, kRed);
    c.polygon({{cx, 104}, {cx + 16, 96}, {cx + 16, 112}}, kRed);
    c.ellipse(cx, 104, 4, 4, kRed);
    // A small top hat.
    c.fill_rect(static_cast<int>(cx - 16), 8, static_cast<int>(cx + 16), 30, kInk);
    c.fill_rect(static_cast<int>(cx - 26), 28, static_cast<int>(cx + 26), 32, kInk);
    c.fill_rect(static_cast<int>(cx - 16), 22, static_cast<int>(cx + 16), 26, kRed);
    // A soft sheen on the body and the belly.
    c.shade(0, 0, 191, 191, [&](int x, int y) {
        const int here = c.get(x, y);
        if (here == kInk && x < cx - 30 && x > cx - 48 && y > 70 && y < 170) return blend(x, y, 0.35, kInk, kBlue);
        if (here == kWhite && x > cx + 14 && y > 96) return blend(x, y, (x - cx - 14) / 40.0, kWhite, kSilver);
        return -1;
    });
    c.outline_against(0, kGrey);
    return c;
}

Canvas robot() {
    Canvas c(192, 192, standard(9), 0);
    const double cx = 96;
    // Antenna, head, body, arms, wheels.
    c.line(cx, 10, cx, 30, kGrey, 3);
    c.ellipse(cx, 10, 6, 6, kRed);
    c.round_rect(46, 28, 146, 96, 14, kSilver);
    c.round_rect(56, 40, 136, 84, 8, kInk);
    c.ellipse(76, 60, 10, 10, kCyan);
    c.ellipse(116, 60, 10, 10, kCyan);
    c.ellipse(76, 60, 5, 5, kWhite);
    c.ellipse(116, 60, 5, 5, kWhite);
    c.stroke({{84, 74}, {96, 80}, {108, 74}}, kCyan, 2.5);
    c.ellipse(40, 62, 8, 14, kGrey);
    c.ellipse(152, 62, 8, 14, kGrey);
    c.fill_rect(84, 96, 108, 106, kGrey);
    c.round_rect(40, 104, 152, 172, 12, kSilver);
    c.round_rect(58, 116, 134, 156, 6, kBlue);
    for (int i = 0; i < 4; ++i) c.ellipse(72 + i * 16, 128, 4, 4, i % 2 ? kYellow : kGreen);
    c.fill_rect(66, 142, 126, 146, kCyan);
    c.round_rect(14, 110, 36, 160, 8, kGrey);
    c.round_rect(156, 90, 178, 140, 8, kGrey);   // the raised arm
    c.ellipse(25, 164, 10, 8, kSilver);
    c.ellipse(167, 86, 10, 8, kSilver);
    c.ellipse(66, 180, 14, 11, kInk);
    c.ellipse(126, 180, 14, 11, kInk);
    c.ellipse(66, 180, 5, 5, kGrey);
    c.ellipse(126, 180, 5, 5, kGrey);
    // Metal lit from the upper left.
    c.shade(0, 0, 191, 191, [&](int x, int y) {
        if (c.get(x, y) != kSilver) return -1;
        const double t = ((x - 30) / 150.0 + (y - 20) / 170.0);
        return t < 0.35 ? blend(x, y, 0.35 - t, kSilver, kWhite) : blend(x, y, (t - 0.6) * 1.2, kSilver, kGrey);
    });
    c.outline_against(0, kInk);
    for (int y = 30; y < 96; y += 2) c.set(50, y, kWhite);
    c.text(96 - Canvas::text_width("GEAR") / 2, 157, "GEAR", kYellow);
    return c;
}

Canvas fairy() {
    Canvas c(192, 192, standard(9), 0);
    // Wings behind, translucent-looking by dithering with the cyan.
    for (int s : {-1, 1}) {
        c.shade(0, 0, 191, 191, [&](int x, int y) {
            const double px = x + 0.5, py = y + 0.5;
            const double wx = 96 + s * 46, wy = 76;
            const bool upper = in_wing(px, py, wx, wy, 40, 30, s * 0.5);
            const bool lower = in_wing(px, py, 96 + s * 36, 128, 26, 20, -s * 0.4);
            if (!upper && !lower) return -1;
            return blend(x, y, 0.45, kCyan, kWhite);
        });
    }
    const Look k{.style = HairStyle::Short, .hair = kGreen, .hair_light = kYellow, .hair_dark = kBrown,
                 .eye = kGreen, .eye_light = kYellow, .cloth = kCyan, .cloth_dark = kBlue, .accent = kYellow,
                 .mouth = Mouth::Open};
    Canvas fig(192, 158, standard(9), 0);
    draw_bust(fig, k, 0, 0);
    c.overlay(fig, 0, 20);
    // A flower crown and sparkles.
    for (int i = 0; i < 5; ++i) {
        const double a = kPi * (1.15 + i * 0.175);
        const double fx = 96 + 40 * std::cos(a), fy = 84 + 42 * std::sin(a);
        c.ellipse(fx, fy, 5, 5, i % 2 ? kMagenta : kWhite);
        c.ellipse(fx, fy, 2, 2, kYellow);
    }
    draw_sparkle(c, 24, 30, 8, kYellow);
    draw_sparkle(c, 170, 24, 6, kWhite);
    draw_sparkle(c, 16, 150, 5, kWhite);
    return c;
}

// ---- The casino hall --------------------------------------------------------------------------

// The hall's bunny girls, on their own and greeting at the door of the title: Hikari on the
// left, Aoi on the right.
Canvas bunny_left(bool wink) {
    Canvas c(96, 200, standard(9), 0);
    Look k = hikari();
    k.wink = wink;
    draw_bunny_girl(c, k, 45, true);
    return c;
}

Canvas bunny_right() {
    Canvas c(88, 200, standard(9), 0);
    Look k = aoi();
    k.cloth = kBlue, k.cloth_dark = kInk;
    draw_bunny_girl(c, k, 43, false);
    return c;
}

Canvas bunny_title() {
    picture::Palette p = standard(9);
    p[8] = 0x214;    // night violet, in place of the grey
    Canvas c(416, 288, p, 0);
    // Night sky with stars, a skyline of lit windows.
    c.shade(0, 0, 415, 287, [&](int x, int y) { return ramp(x, y, y / 230.0, {0, 0, 8, 8}); });
    for (int i = 0; i < 70; ++i) c.set((i * 131 + i * i) % 416, (i * 37) % 150, i % 4 ? kSilver : kWhite);
    for (int b = 0; b < 12; ++b) {
        const int bx = b * 36 - 8, bw = 26 + (b * 13) % 12, bh = 50 + (b * 29) % 60;
        c.fill_rect(bx, 230 - bh, bx + bw, 240, kInk);
        for (int wy = 234 - bh; wy < 232; wy += 8)
            for (int wx = bx + 4; wx < bx + bw - 2; wx += 7)
                if ((wx * 7 + wy * 3 + b) % 5 != 0) c.fill_rect(wx, wy, wx + 2, wy + 3, (wx + wy) % 3 ? kYellow : kOrange);
    }
    // The entrance: steps and a red carpet running to the door.
    c.fill_rect(0, 236, 415, 287, kMahogany);
    for (int y = 236; y < 288; y += 6) c.fill_rect(0, y, 415, y, kBrown);
    c.polygon({{168, 236}, {248, 236}, {300, 287}, {116, 287}}, kRed);
    c.shade(116, 236, 300, 287, [&](int x, int y) { return c.get(x, y) == kRed ? blend(x, y, (y - 236) / 80.0, kRed, kMahogany) : -1; });
    // The sign with its bulbs.
    c.round_rect(76, 10, 340, 120, 12, kMagenta);
    c.round_rect(81, 15, 335, 115, 10, kInk);
    const char* word = "CASINO";
    const int ww = Canvas::text_width(word, 4);
    c.text_bordered(208 - ww / 2, 14, word, kWhite, kMagenta, 4);
    c.text_bordered(208 - ww / 2 + 2, 14, word, kWhite, kMagenta, 4);
    c.text(208 - ww / 2, 14, word, kWhite, 4);
    const char* name = "カジノ・ステラ";
    const int nw = Canvas::text_width(name, 2);
    c.text_bordered(208 - nw / 2, 78, name, kYellow, kOrange, 2);
    for (int i = 0; i < 14; ++i) {
        c.ellipse(88 + i * 18.5, 10, 3, 3, i % 2 ? kYellow : kWhite);
        c.ellipse(88 + i * 18.5, 120, 3, 3, i % 2 ? kWhite : kYellow);
    }
    draw_star(c, 60, 40, 12, 5, kYellow);
    draw_star(c, 356, 92, 10, 4, kYellow);
    // A little wheel and chips on a table in the middle.
    c.ellipse(208, 196, 74, 30, kBrown);
    c.ellipse(208, 192, 74, 30, kOrange);
    c.ellipse(208, 192, 66, 26, kMahogany);
    c.shade(140, 164, 276, 220, [&](int x, int y) {
        const double dx = (x + 0.5 - 208) / 60.0, dy = (y + 0.5 - 192) / 23.0;
        const double d = dx * dx + dy * dy;
        if (d > 1 || d < 0.55) return -1;
        const double a = std::atan2(dy, dx);
        const int seg = static_cast<int>(std::floor((a + kPi) / (2 * kPi) * 38));
        return seg == 0 ? kGreen : (seg % 2 ? kRed : kInk);
    });
    c.ellipse(208, 190, 16, 7, kYellow);
    c.ellipse(208, 188, 6, 3, kWhite);
    c.ellipse(236, 184, 3, 3, kWhite);
    for (int i = 0; i < 4; ++i) {
        c.ellipse(128 - i * 2, 214 - i * 5, 12, 5, kInk);
        c.ellipse(128 - i * 2, 212 - i * 5, 12, 5, i % 2 ? kRed : kYellow);
        c.ellipse(290 + i * 2, 214 - i * 5, 12, 5, kInk);
        c.ellipse(290 + i * 2, 212 - i * 5, 12, 5, i % 2 ? kBlue : kWhite);
    }
    // The two bunny girls greeting at the door.
    c.overlay(bunny_left(true), 6, 86);
    c.overlay(bunny_right(), 320, 86);
    draw_sparkle(c, 36, 100, 6, kWhite);
    draw_sparkle(c, 392, 104, 6, kWhite);
    return c;
}

// ---- The raid -----------------------------------------------------------------------------------

void thug(Canvas& c, double cx, double base, double s, int coat) {
    // A man in a hat and long coat, a gun held across the chest.
    c.ellipse(cx, base - 150 * s, 17 * s, 19 * s, kSkin);
    c.polygon({{cx - 17 * s, base - 150 * s}, {cx + 17 * s, base - 150 * s}, {cx + 9 * s, base - 128 * s}, {cx - 9 * s, base - 128 * s}}, kSkin);
    c.fill_rect(static_cast<int>(cx - 15 * s), static_cast<int>(base - 160 * s), static_cast<int>(cx + 15 * s), static_cast<int>(base - 155 * s), 11);
    c.line(cx - 5 * s, base - 134 * s, cx + 5 * s, base - 134 * s, kMahogany, std::max(1.0, 2 * s));
    c.fill_rect(static_cast<int>(cx - 16 * s), static_cast<int>(base - 176 * s), static_cast<int>(cx + 16 * s), static_cast<int>(base - 160 * s), kInk);
    c.ellipse(cx, base - 160 * s, 30 * s, 6 * s, kInk);
    c.fill_rect(static_cast<int>(cx - 16 * s), static_cast<int>(base - 165 * s), static_cast<int>(cx + 16 * s), static_cast<int>(base - 162 * s), kRed);
    c.fill_rect(static_cast<int>(cx - 13 * s), static_cast<int>(base - 150 * s), static_cast<int>(cx + 13 * s), static_cast<int>(base - 145 * s), kInk);   // sunglasses
    c.polygon({{cx - 34 * s, base - 122 * s}, {cx + 34 * s, base - 122 * s}, {cx + 44 * s, base}, {cx - 44 * s, base}}, coat);
    c.polygon({{cx - 8 * s, base - 122 * s}, {cx + 8 * s, base - 122 * s}, {cx, base - 90 * s}}, kWhite);
    c.line(cx, base - 120 * s, cx, base - 96 * s, kRed, 3 * s);
    c.line(cx - 46 * s, base - 78 * s, cx + 40 * s, base - 100 * s, kInk, 8 * s);   // the gun
    c.line(cx + 40 * s, base - 100 * s, cx + 62 * s, base - 106 * s, kGrey, 4 * s);
    c.ellipse(cx - 18 * s, base - 80 * s, 7 * s, 6 * s, kSkin);
    c.ellipse(cx + 22 * s, base - 96 * s, 7 * s, 6 * s, kSkin);
}

Canvas raid() {
    Canvas c(320, 184, standard(9), 0);
    // A burst of light from the broken door behind them.
    c.shade(0, 0, 319, 183, [&](int x, int y) {
        const double dx = x + 0.5 - 160, dy = y + 0.5 - 70;
        const double d = std::hypot(dx, dy) / 190.0;
        const double a = std::atan2(dy, dx);
        const double ray = 0.5 + 0.5 * std::cos(a * 14);
        return ramp(x, y, d + 0.12 * ray, {7, 6, 13, kRed, kMahogany, kInk});
    });
    c.fill_rect(0, 166, 319, 183, kMahogany);
    for (int x = 0; x < 320; x += 20) c.fill_rect(x, 166, x, 183, kInk);
    thug(c, 62, 184, 0.62, kGrey);
    thug(c, 258, 184, 0.62, kGrey);
    thug(c, 160, 190, 0.84, kInk);
    c.outline_against(-1, kInk);
    // Shards of the door.
    for (int i = 0; i < 9; ++i) {
        const double a = i * 0.7 + 0.4, r = 60 + (i * 23) % 50;
        const double x = 160 + r * std::cos(a) * 1.4, y = 70 + r * std::sin(a) * 0.8;
        c.polygon({{x, y}, {x + 8, y + 3}, {x + 2, y + 10}}, kBrown);
    }
    // The gang's sign: a black cat's head on the wall.
    const double kx = 282, ky = 34;
    c.ellipse(kx, ky, 20, 17, kInk);
    c.polygon({{kx - 19, ky - 4}, {kx - 16, ky - 26}, {kx - 4, ky - 14}}, kInk);
    c.polygon({{kx + 19, ky - 4}, {kx + 16, ky - 26}, {kx + 4, ky - 14}}, kInk);
    c.ellipse(kx - 8, ky - 1, 4, 3, kYellow);
    c.ellipse(kx + 8, ky - 1, 4, 3, kYellow);
    c.fill_rect(static_cast<int>(kx - 8), static_cast<int>(ky - 4), static_cast<int>(kx - 8), static_cast<int>(ky + 1), kInk);
    c.fill_rect(static_cast<int>(kx + 8), static_cast<int>(ky - 4), static_cast<int>(kx + 8), static_cast<int>(ky + 1), kInk);
    for (int sd : {-1, 1}) {
        c.line(kx + sd * 6, ky + 7, kx + sd * 24, ky + 4, kGrey, 1);
        c.line(kx + sd * 6, ky + 9, kx + sd * 24, ky + 11, kGrey, 1);
    }
    const char* bang = "ＢＡＮＧ！";
    c.text_bordered(12, 10, bang, kYellow, kRed, 2);
    return c;
}

}  // namespace

std::vector<PictureSource> people_pictures() {
    return {
        {"maria1.pex", true, [] { return portrait(hikari()); }},
        {"maria3a.pex", true,
         [] {
             Look k = hikari();
             k.wink = true;
             k.mouth = Mouth::Open;
             k.tilt_left = true;
             k.cloth = kWhite, k.cloth_dark = kSilver, k.accent = kRed;
             return portrait(k);
         }},
        {"anj1.pex", true, [] { return portrait(aoi()); }},
        {"anj3a.pex", false, aoi_evening},
        {"yulia1.pex", true, [] { return portrait(suzune()); }},
        {"anna1.pex", true, [] { return portrait(koharu()); }},
        {"pelmon1.pex", true, penguin},
        {"tusi1.pex", true, robot},
        {"flio1c.pex", true, fairy},
        {"bunny.pex", false, bunny_title},
        {"mar_bun2.pex", true, [] { return bunny_left(false); }},
        {"anj_bun3.pex", true, bunny_right},
        {"jay1.pex", false, raid},
    };
}

}  // namespace art
