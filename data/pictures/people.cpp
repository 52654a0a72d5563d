// The heroines' portraits and the raid.
#include <cmath>

#include "figure.h"
#include "pictures.h"

namespace art {

namespace {

// Palette 9 names.
constexpr int kBlue = 1, kRed = 2, kMagenta = 3, kGreen = 4, kCyan = 5, kYellow = 6, kWhite = 7;
constexpr int kGrey = 8, kInk = 9, kBrown = 10, kSkin = 12, kOrange = 13, kMahogany = 14, kSilver = 15;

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
        {"jay1.pex", false, raid},
    };
}

}  // namespace art
