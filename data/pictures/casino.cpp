// The roulette table's things: the wheel in two turned frames, the betting layout, the ball, the
// chip, and the calculator on which stakes are typed.
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "pictures.h"
#include "shapes.h"

namespace art {

namespace {

// Palette 9 names (the casino is shown with standard variant 9).
constexpr int kBlack = 0, kRed = 2, kGreen = 4, kYellow = 6, kWhite = 7;
constexpr int kGrey = 8, kInk = 9, kBrown = 10, kOrange = 13, kMahogany = 14, kSilver = 15;

constexpr double kPi = std::numbers::pi;

bool is_red(int n) {
    constexpr std::array<int, 18> kRedNumbers = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    for (int r : kRedNumbers)
        if (r == n) return true;
    return false;
}

// ---- The wheel ----------------------------------------------------------------------------
// Pockets clockwise from the top, as the ball positions of the table place them (37 is 00).
constexpr std::array<int, 38> kWheelOrder = {37, 1,  13, 36, 24, 3,  15, 34, 22, 5,  17, 32, 20,
                                             7,  11, 30, 26, 9,  28, 0,  2,  14, 35, 23, 4,  16,
                                             33, 21, 6,  18, 31, 19, 8,  12, 29, 25, 10, 27};
// Centre of the pockets' circle in the wheel picture, fitted to the ball's resting places.
constexpr double kCx = 105.4, kCy = 98.0;
// The ball runs over radii 45-82 during the spin: that band is one flat colour, so the block cut
// around the ball looks the same wherever it is pasted.
constexpr double kTrackInner = 44.0, kTrackOuter = 83.0;

int pocket_colour(int n) {
    if (n == 0 || n == 37) return kGreen;
    return is_red(n) ? kRed : kInk;
}

Canvas draw_wheel(double turn) {
    Canvas c(216, 195, standard(9), kBlack);
    const double pocket = 2 * kPi / 38;
    c.shade(0, 0, 215, 194, [&](int x, int y) {
        const double dx = x + 0.5 - kCx, dy = y + 0.5 - kCy;
        const double d = std::hypot(dx, dy);
        // Angle clockwise from the top, in pockets.
        double a = std::atan2(dx, -dy);
        if (a < 0) a += 2 * kPi;
        // The pocket at this angle, turned with the wheel, and how far into it the angle is.
        const double p = a / pocket + turn;
        const double frac = p - std::floor(p);
        const int idx = static_cast<int>(std::floor(p)) % 38;
        const int pocket_col = pocket_colour(kWheelOrder[static_cast<std::size_t>((idx + 38) % 38)]);
        if (d > 96.5) return -1;
        if (d > 91) {   // wooden rim, lit from the upper left
            const double light = 0.5 - 0.5 * (dx + dy) / d;
            return ramp(x, y, light * 0.9 + (d > 95 ? -0.3 : 0.0), {kMahogany, kBrown, kOrange});
        }
        if (d > 89.5) return kYellow;
        if (d > kTrackOuter) return frac < 0.08 ? kYellow : pocket_col;   // the number ring: one segment per pocket
        if (d >= kTrackInner) return kMahogany;
        if (d > 42.5) return kYellow;
        if (d > 30) {   // inner ring of pocket colours
            if (frac < 0.12) return kBrown;
            return d > 37 ? pocket_col : blend(x, y, 0.5, pocket_col, kBrown);
        }
        // The cone: wood shaded towards the turret, with four spokes.
        const double spoke_a = a + turn * pocket;
        const double s = std::fmod(spoke_a + 2 * kPi, kPi / 2);
        const bool spoke = d > 8 && std::abs(s - kPi / 4) * d < 2.2;
        if (spoke) return d < 27 ? (s < kPi / 4 ? kWhite : kYellow) : kOrange;
        if (d < 7) return d < 3.5 ? kWhite : kYellow;
        if (d < 9) return kOrange;
        const double light = 0.5 - 0.5 * (dx + dy) / std::max(d, 1.0);
        return ramp(x, y, 0.25 + 0.55 * light, {kMahogany, kBrown, kOrange});
    });
    // Small knobs at the ends of the spokes.
    for (int i = 0; i < 4; ++i) {
        const double a = kPi / 4 + i * kPi / 2 - turn * pocket;
        const double ex = kCx + 26 * std::sin(a), ey = kCy - 26 * std::cos(a);
        c.ellipse(ex, ey, 2.5, 2.5, kYellow);
        c.set(static_cast<int>(ex - 1), static_cast<int>(ey - 1), kWhite);
    }
    return c;
}

// ---- Ball and chip --------------------------------------------------------------------------

Canvas draw_ball() {
    Canvas c(16, 16, standard(9), kBlack);
    c.ellipse(8, 8, 6.2, 6.2, kInk);
    c.ellipse(8, 8, 5.4, 5.4, kSilver);
    c.ellipse(7.3, 7.3, 4.6, 4.6, kWhite);
    c.ellipse(6, 6, 1.6, 1.6, kWhite);
    c.shade(0, 0, 15, 15, [&](int x, int y) {
        const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
        if (d > 5.4 || d < 3.4) return -1;
        return (x + y > 17) ? kSilver : -1;
    });
    return c;
}

Canvas draw_tip() {
    Canvas c(16, 12, standard(9), kBlack);
    c.ellipse(8, 7.4, 7.8, 4.6, kInk);        // the chip's edge seen from the side
    c.ellipse(8, 5.2, 7.8, 4.6, kInk);
    c.ellipse(8, 6.9, 7, 4.0, kOrange);
    c.ellipse(8, 5.0, 7, 4.0, kYellow);
    for (int i = 0; i < 6; ++i) {   // the rim's stripes
        const double a = i * kPi / 3 + 0.3;
        c.ellipse(8 + 5.3 * std::cos(a), 5.0 + 3.0 * std::sin(a), 1.3, 0.9, kWhite);
    }
    c.ellipse(8, 5.0, 3.4, 2.0, kRed);
    c.ellipse(7.3, 4.5, 1.3, 0.8, kWhite);
    return c;
}

// ---- The betting layout ----------------------------------------------------------------------
// Picture at 328,78; the click regions are placed in screen pixels, so the cells here are their
// screen rectangles minus that origin.
constexpr int kNumX[4] = {62, 116, 171, 224};        // number columns' left edges, and the right end
constexpr int kRowY0 = 1, kRowH = 18;               // row r spans 1 + 18r .. 18 + 18r
constexpr int kOutsideY[7] = {1, 35, 67, 102, 143, 179, 217};
constexpr int kDozenY[4] = {1, 73, 145, 217};

int felt(int x, int y) { return blend(x, y, 0.30, kGreen, kInk); }

Canvas draw_layout() {
    Canvas c(224, 220, standard(9), kInk);
    c.shade(0, 0, 223, 219, [&](int x, int y) { return felt(x, y); });
    // Number cells, each filled with its roulette colour.
    for (int n = 1; n <= 36; ++n) {
        const int row = (n - 1) / 3, col = (n - 1) % 3;
        const int x0 = kNumX[col] + 2, x1 = kNumX[col + 1] - 3;
        const int y0 = kRowY0 + kRowH * row + 2, y1 = kRowY0 + kRowH * row + kRowH - 2;
        const int face = is_red(n) ? kRed : kBlack;
        c.fill_rect(x0, y0, x1, y1, face);
        c.fill_rect(x0, y0, x1, y0, is_red(n) ? kOrange : kGrey);   // a lit top edge
        const std::string label = std::to_string(n);
        const int lx = x0 + 3 + (n < 10 ? 4 : 0);
        c.text(lx, y0 - 1, label, kWhite);
    }
    // Gold lines between the cells.
    auto hline = [&](int x0, int x1, int y) { c.fill_rect(x0, y, x1, y, kYellow); };
    auto vline = [&](int x, int y0, int y1) { c.fill_rect(x, y0, x, y1, kYellow); };
    for (int r = 0; r <= 12; ++r) hline(kNumX[0], 223, kRowY0 + kRowH * r - (r == 12 ? 1 : 0));
    for (int i = 0; i < 7; ++i) hline(0, 30, kOutsideY[i] - (i == 6 ? 1 : 0));
    for (int i = 0; i < 4; ++i) hline(31, kNumX[0], kDozenY[i] - (i == 3 ? 1 : 0));
    vline(0, 1, 216);
    vline(31, 1, 216);
    vline(kNumX[0], 1, 216);
    vline(kNumX[1], 1, 216);
    vline(kNumX[2], 1, 216);
    vline(223, 1, 216);
    c.fill_rect(0, 218, 223, 219, kBlack);
    c.fill_rect(0, 0, 223, 0, kBlack);

    // Outside bets: halves and parity as words on dark panels, the colours as diamonds.
    auto panel = [&](int x0, int y0, int x1, int y1, bool framed) {
        c.round_rect(x0, y0, x1, y1, 3, kInk);
        if (framed) c.frame_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kBrown);
    };
    auto word = [&](int x, int y, const char* text) {
        // Two characters written downwards, 15 pixels apart (the glyphs' blank rows overlap).
        const std::string t(text);
        const std::string first = t.substr(0, 3), second = t.substr(3, 3);
        c.text(x, y, first, kWhite);
        c.text(x, y + 15, second, kWhite);
    };
    const char* words[6] = {"前半", "偶数", "", "", "奇数", "後半"};
    for (int i = 0; i < 6; ++i) {
        const int y0 = kOutsideY[i] + 1, y1 = kOutsideY[i + 1] - 1;
        const int cy = (y0 + y1) / 2;
        if (i == 2 || i == 3) {
            const int face = i == 2 ? kRed : kBlack;
            c.polygon({{15.5, cy - 15.0}, {28.0, cy + 0.5}, {15.5, cy + 16.0}, {3.0, cy + 0.5}}, kYellow);
            c.polygon({{15.5, cy - 13.0}, {26.0, cy + 0.5}, {15.5, cy + 14.0}, {5.0, cy + 0.5}}, face);
        } else {
            // A word is 31 lines high and the shortest spots only just hold it: the panel fills
            // the spot between its gold lines, without the frame the word would cross.
            panel(3, y0, 28, y1, false);
            word(8, y0 + (y1 - y0 + 1 - 31) / 2, words[i]);
        }
    }
    const char* dozens[3] = {"上段", "中段", "下段"};
    for (int i = 0; i < 3; ++i) {
        const int y0 = kDozenY[i] + 1, y1 = kDozenY[i + 1] - 1;
        const int cy = (y0 + y1) / 2;
        panel(34, y0 + 3, 59, y1 - 3, true);
        word(39, cy - 15, dozens[i]);
        c.ellipse(46.5, y0 + 9, 2, 2, kYellow);
        c.ellipse(46.5, y1 - 9, 2, 2, kYellow);
    }
    return c;
}

// ---- The calculator (colours 0-7 only) ---------------------------------------------------------
// Drawn at 176,93; its keys' click regions minus that origin.
struct Key {
    int x0, y0, x1, y1;
    const char* label;
    int face;
};
constexpr int kCBlack = 0, kCBlue = 1, kCRed = 2, kCMagenta = 3, kCGreen = 4, kCCyan = 5, kCYellow = 6, kCWhite = 7;
constexpr Key kKeys[] = {
    {1, 1, 23, 21, "1", kCWhite},     {26, 1, 47, 21, "2", kCWhite},    {51, 1, 77, 22, "3", kCWhite},
    {1, 26, 25, 45, "4", kCWhite},    {29, 26, 49, 45, "5", kCWhite},   {51, 26, 77, 45, "6", kCWhite},
    {1, 49, 23, 72, "7", kCWhite},    {26, 49, 50, 72, "8", kCWhite},   {52, 49, 72, 69, "9", kCWhite},
    {76, 49, 99, 74, "0", kCWhite},   {104, 43, 141, 75, "決定", kCYellow}, {96, 1, 137, 32, "消去", kCRed},
};

void draw_key(Canvas& c, const Key& k) {
    c.round_rect(k.x0 + 1, k.y0 + 2, k.x1 + 1, k.y1 + 2, 4, kCBlack);
    c.round_rect(k.x0, k.y0, k.x1, k.y1, 4, kCBlack);
    c.round_rect(k.x0 + 1, k.y0 + 1, k.x1 - 1, k.y1 - 1, 3, k.face);
    // Shade the lower half of the face into cyan (or red into magenta) for a rounded look.
    const int shade_with = k.face == kCWhite ? kCCyan : (k.face == kCRed ? kCMagenta : kCRed);
    c.shade(k.x0 + 1, k.y0 + 1, k.x1 - 1, k.y1 - 1, [&](int x, int y) {
        if (c.get(x, y) != k.face) return -1;
        const double t = (y - k.y0) / static_cast<double>(k.y1 - k.y0);
        return blend(x, y, (t - 0.55) * 1.6, k.face, shade_with);
    });
    const int w = Canvas::text_width(k.label);
    const int tx = (k.x0 + k.x1 + 1) / 2 - w / 2;
    const int ty = (k.y0 + k.y1 + 1) / 2 - 8;
    const int ink = k.face == kCRed ? kCWhite : kCBlue;
    c.text(tx, ty, k.label, ink);
    if (w <= 8) c.text(tx + 1, ty, k.label, ink);
}

Canvas draw_calculator() {
    Canvas c(288, 108, standard(0), kCBlack);
    // The body: navy with a lighter rim; the keypad sits in its upper left corner.
    c.round_rect(0, 0, 287, 107, 6, kCBlue);
    c.shade(0, 0, 287, 107, [&](int x, int y) {
        if (c.get(x, y) != kCBlue) return -1;
        const int edge = std::min(std::min(x, 287 - x), std::min(y, 107 - y));
        if (edge < 2) return kCCyan;
        return blend(x, y, 0.35 + y / 300.0, kCBlue, kCBlack);
    });
    for (const Key& k : kKeys) draw_key(c, k);
    // The instruction plate over the part that does nothing.
    c.round_rect(156, 2, 276, 60, 5, kCBlack);
    c.round_rect(158, 4, 274, 58, 4, kCWhite);
    c.fill_rect(160, 6, 272, 21, kCCyan);
    c.text(216 - Canvas::text_width("金額入力") / 2, 6, "金額入力", kCBlue);
    c.text(164, 24, "数字で入力し", kCBlack);
    c.text(164, 40, "決定を押す", kCBlack);
    draw_sparkle(c, 262, 46, 5, kCYellow);
    // The display: a dark window on text row 11 where the amount is written, then "万円".
    c.round_rect(54, 79, 170, 102, 4, kCCyan);
    c.fill_rect(57, 82, 167, 99, kCBlack);
    c.fill_rect(57, 82, 167, 82, kCGreen);
    c.text(126, 83, "万円", kCGreen);
    c.text(8, 84, "ＢＥＴ", kCYellow);
    c.text(184, 84, "CASINO CALC", kCCyan);
    return c;
}

}  // namespace

std::vector<PictureSource> casino_pictures() {
    return {
        {"wheel1.pex", false, [] { return draw_wheel(0.0); }},
        {"wheel2.pex", false, [] { return draw_wheel(0.5); }},
        {"layout.pex", false, draw_layout},
        {"ball.ped", true, draw_ball},
        {"tip.ped", true, draw_tip},
        {"dentaku.pex", false, draw_calculator},
    };
}

}  // namespace art
