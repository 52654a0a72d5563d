// The raid.
#include <cmath>

#include "canvas.h"
#include "pictures.h"

namespace art {

namespace {

// Palette 9 names.
constexpr int kRed = 2, kWhite = 7, kYellow = 6;
constexpr int kGrey = 8, kInk = 9, kBrown = 10, kSkin = 12, kMahogany = 14;

// ---- The raid -----------------------------------------------------------------------------------

void thug(Canvas& c, double cx, double base, double s, int coat) {
    // A man in a hat and long coat, a gun held across the chest.
    c.ellipse(cx, base - 150 * s, 17 * s, 19 * s, kSkin);
    // All offsets are multiplied by s and measured up from base, where the coat ends. The hat's
    // top is at 176, so a man is about 109 pixels tall at 0.62 and 148 at 0.84.
    c.polygon({{cx - 17 * s, base - 150 * s}, {cx + 17 * s, base - 150 * s}, {cx + 9 * s, base - 128 * s}, {cx - 9 * s, base - 128 * s}}, kSkin);
    c.fill_rect(static_cast<int>(cx - 15 * s), static_cast<int>(base - 160 * s), static_cast<int>(cx + 15 * s), static_cast<int>(base - 155 * s), 11);
    // The minimum of one pixel takes effect only when s is below 0.5.
    c.line(cx - 5 * s, base - 134 * s, cx + 5 * s, base - 134 * s, kMahogany, std::max(1.0, 2 * s));
    c.fill_rect(static_cast<int>(cx - 16 * s), static_cast<int>(base - 176 * s), static_cast<int>(cx + 16 * s), static_cast<int>(base - 160 * s), kInk);
    c.ellipse(cx, base - 160 * s, 30 * s, 6 * s, kInk);
    // The hat band goes on after the crown and brim, which would otherwise cover it.
    c.fill_rect(static_cast<int>(cx - 16 * s), static_cast<int>(base - 165 * s), static_cast<int>(cx + 16 * s), static_cast<int>(base - 162 * s), kRed);
    c.fill_rect(static_cast<int>(cx - 13 * s), static_cast<int>(base - 150 * s), static_cast<int>(cx + 13 * s), static_cast<int>(base - 145 * s), kInk);   // sunglasses
    c.polygon({{cx - 34 * s, base - 122 * s}, {cx + 34 * s, base - 122 * s}, {cx + 44 * s, base}, {cx - 44 * s, base}}, coat);
    c.polygon({{cx - 8 * s, base - 122 * s}, {cx + 8 * s, base - 122 * s}, {cx, base - 90 * s}}, kWhite);
    c.line(cx, base - 120 * s, cx, base - 96 * s, kRed, 3 * s);
    c.line(cx - 46 * s, base - 78 * s, cx + 40 * s, base - 100 * s, kInk, 8 * s);   // the gun
    c.line(cx + 40 * s, base - 100 * s, cx + 62 * s, base - 106 * s, kGrey, 4 * s);
    // The hands follow the gun so that they appear to grip it.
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
        // A whole number of rays, 14, keeps the pattern seamless where atan2 jumps from pi to -pi.
        const double ray = 0.5 + 0.5 * std::cos(a * 14);
        // The ray term moves a pixel up to 0.12 further along the ramp, so the dark colours reach
        // closer to the centre between the bright rays.
        return ramp(x, y, d + 0.12 * ray, {7, 6, 13, kRed, kMahogany, kInk});
    });
    c.fill_rect(0, 166, 319, 183, kMahogany);
    for (int x = 0; x < 320; x += 20) c.fill_rect(x, 166, x, 183, kInk);
    thug(c, 62, 184, 0.62, kGrey);
    thug(c, 258, 184, 0.62, kGrey);
    // The leader's base is 190, below the last row, 183, so the picture's edge cuts off his coat
    // and he seems nearer than the other two.
    thug(c, 160, 190, 0.84, kInk);
    c.outline_against(-1, kInk);
    // Shards of the door.
    for (int i = 0; i < 9; ++i) {
        // Nine steps of 0.7 stay just short of a full turn, with radii from 60 to 109. The scaling
        // by 1.4 and 0.8 spreads the shards wider than high; the first lands near 237, 89.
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
    // One pixel wide and drawn over the eyes, as slit pupils.
    c.fill_rect(static_cast<int>(kx - 8), static_cast<int>(ky - 4), static_cast<int>(kx - 8), static_cast<int>(ky + 1), kInk);
    c.fill_rect(static_cast<int>(kx + 8), static_cast<int>(ky - 4), static_cast<int>(kx + 8), static_cast<int>(ky + 1), kInk);
    // sd mirrors the whiskers to both sides.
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
        {"jay1.pex", false, raid},
    };
}

}  // namespace art
