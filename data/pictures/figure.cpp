/*
 * Paints a head-and-shoulders figure onto a palette-indexed canvas from the choices in a Look.
 * draw_bust works from back to front, each step covering the last: rear hair, clothes and neck,
 * face, front hair and ornaments, then ink lines, then the features. The small functions above it
 * are shape tests and tone choices in the bust's own coordinates; the callbacks given to
 * Canvas::shade combine them and return a palette index, or -1 for a pixel outside the shape. The
 * ink step finds its edges by reading back the colours already painted, so it has to follow the
 * large areas and come before the eyes and mouth, which would otherwise be outlined as well.
 */
#include "figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {

namespace {

// Palette indices shared by every Look, so a picture's palette has to hold fitting colours in
// these slots. The ink step recognises skin by kSkin and kSkinShade, and a Look that used either
// index for hair or cloth would have those areas outlined as skin.
constexpr int kWhite = 7, kRed = 2, kMagenta = 3, kSkin = 12, kSkinShade = 11, kSkinDeep = 13;
constexpr double kPi = std::numbers::pi;

// Membership tests in local coordinates of the 192 x 158 bust.
bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Joins a skull ellipse, whose lowest point is y 106, to a tapering jaw that carries the face down
// to 117. The jaw's half width is 36 at y 70, the same as the ellipse's radius, and 36 * 0.2 - 6 =
// 1.2 at the chin.
bool in_face(double x, double y) {
    if (in_ellipse(x, y, 96, 66, 36, 40)) return true;
    if (y < 70 || y > 117) return false;
    // The jaw narrows from the cheeks to a soft chin.
    const double t = (y - 70) / 47.0;
    const double half = 36 * (1 - t * t * 0.8) - 6 * t;
    return std::abs(x - 96) <= half;
}

// Lower edge of the fringe: five locks pointing down, a straight cut, or locks swept sideways.
double fringe(Fringe style, double x) {
    // Scales x 58 to 134 to five lock widths, so the whole part of u numbers the lock and f is the
    // position inside it. At x 96, u is 2.5: the middle of lock 2, where tip is 1 and the Locks
    // style reaches down to 52 + 15 = 67.
    const double u = (x - 58) / 76.0 * 5.0;
    const double f = u - std::floor(u);
    const double tip = 1.0 - std::abs(f - 0.5) * 2.0;   // 0 at lock edges, 1 at the tips
    const int lock = static_cast<int>(std::floor(u));
    switch (style) {
        case Fringe::Straight:
            // Almost level at 63 to 64.5, but more than 30 pixels from the centre the edge drops
            // 0.6 a pixel towards the temples: at x 134 it is 63 + 8 * 0.6 = 67.8.
            return 63 + 1.5 * tip + (std::abs(x - 96) > 30 ? (std::abs(x - 96) - 30) * 0.6 : 0);
        case Fringe::Swept: {
            // Four locks here instead of five. g climbs from 0 to 1 across a lock and then falls
            // back, which gives a sawtooth on a sloping line: the edge is near 62 just left of x
            // 77 and jumps up to about 54 at 77.
            const double v = (x - 58) / 76.0 * 4.0;
            const double g = v - std::floor(v);
            return 50 + (x - 58) * 0.22 + 8 * std::pow(g, 1.5);
        }
        case Fringe::Locks:
            break;
    }
    const double len = (lock == 2 ? 15 : (lock == 1 || lock == 3 ? 17 : 12));
    return 52 + len * std::pow(tip, 0.8);
}

// Takes the pixel twice: x, y on the canvas for blend, and lx, ly in the bust for the position of
// shine and shadow. Both hair passes call it with the same shine_y, so the fringe continues the
// tones of the hair behind it.
int hair_tone(const Look& k, int x, int y, double lx, double ly, double shine_y) {
    // Shine: an arc across the crown following the head's curve.
    const double arc = std::abs(std::hypot(lx - 96, (ly - shine_y - 30) * 1.3) - 30);
    // arc is the distance from a flattened ring centred 30 below shine_y. With shine_y 34 the
    // ring's top lies near ly 41, and the limit at 48 cuts it off about 22 pixels to either side,
    // leaving only the curved band over the crown.
    if (arc < 2.2 && ly < shine_y + 14 && std::abs(lx - 96) < 30) return blend(x, y, 0.6, k.hair, k.hair_light);
    // Fine strands, and shadow towards the lower and outer parts.
    if (std::sin(lx * 0.7 + ly * 0.05) > 0.992 && ly > 68) return k.hair_dark;
    // The two shadows add up to at most 0.8, so hair_dark never takes over completely. At ly 130
    // and 50 pixels from the centre the sum is 0.225 + 0.175 = 0.4.
    const double shadow = std::clamp((ly - 90) / 80.0, 0.0, 1.0) * 0.45 + std::clamp((std::abs(lx - 96) - 38) / 24.0, 0.0, 1.0) * 0.35;
    return blend(x, y, shadow, k.hair, k.hair_dark);
}

}  // namespace

// ox, oy is the top-left corner of the 192 by 158 box. The box should hold colour 0 beforehand,
// because the ink step counts any other colour in it as part of the figure.
void draw_bust(Canvas& c, const Look& k, int ox, int oy) {
    const double tilt = k.tilt_left ? -3.0 : 0.0;
    // Maps a canvas pixel's centre to bust coordinates. With tilt -3, lx grows by 3 at the top,
    // 1.5 at ly 60 and nothing from 120 down, so the head is drawn leaning left while its base
    // stays in line with the shoulders.
    auto local = [&](int x, int y, double& lx, double& ly) {
        lx = x - ox + 0.5;
        ly = y - oy + 0.5;
        // A slight turn of the head: shift the upper part sideways.
        if (ly < 120) lx -= tilt * (120 - ly) / 120.0;
    };
    const int x0 = ox, y0 = oy, x1 = ox + 191, y1 = oy + 157;

    // 1. Hair behind the head.
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        double lx, ly;
        local(x, y, lx, ly);
        // The skull shape is common to all styles; each case below only adds to it.
        bool in = in_ellipse(lx, ly, 96, 62, 43, 45);
        switch (k.style) {
            case HairStyle::Long:
                in = in || (ly > 60 && std::abs(lx - 96) < 44 + (ly - 60) * 0.12 + 2 * std::sin(ly / 9.0));
                break;
            case HairStyle::TwinTails:
                for (int s : {-1, 1}) {
                    // Tied high at the sides, each tail bends outwards and falls behind the shoulder.
                    const double t = std::clamp((ly - 34) / 124.0, 0.0, 1.0);
                    // t runs from 0 at the tie to 1 at the bottom of the box, and s mirrors the
                    // tail. Its middle moves from 44 pixels off centre to about 56, while its half
                    // width w swells from 6 to about 12 and then narrows to 8.25.
                    const double tx = 96 + s * (44 + 22 * std::sin(t * kPi * 0.7) - 6 * t);
                    const double w = 6 + 9 * std::sin(std::min(1.0, t * 1.6) * kPi / 2) * (1 - 0.75 * t * t);
                    if (ly > 34 && std::abs(lx - tx) < w) in = true;
                }
                in = in || (ly > 60 && ly < 96 && std::abs(lx - 96) < 42);
                break;
            case HairStyle::Bob:
                in = in || (ly > 60 && ly < 118 + 4 * std::sin(lx / 6.0) && std::abs(lx - 96) < 45 - std::max(0.0, ly - 100) * 0.4);
                break;
            case HairStyle::Ponytail: {
                // Tied at the back of the crown, the tail swings out to the right and down.
                const double t = std::clamp((ly - 22) / 100.0, 0.0, 1.0);
                const double tx = 124 + 30 * std::sin(t * kPi * 0.6);
                const double w = 5 + 11 * std::sin(std::min(1.0, t * 1.5) * kPi / 2) * (1 - 0.8 * t * t);
                in = in || (ly > 22 && ly < 122 && std::abs(lx - tx) < w);
                in = in || (ly > 60 && ly < 92 && std::abs(lx - 96) < 42);
                break;
            }
            case HairStyle::Short:
                in = in || (ly > 60 && ly < 96 && std::abs(lx - 96) < 41);
                break;
        }
        return in ? hair_tone(k, x, y, lx, ly, 34) : -1;
    });
    if (k.style == HairStyle::TwinTails) {
        for (int s : {-1, 1}) {   // the ties of the tails
            c.ellipse(ox + 96 + s * 45, oy + 38, 7, 5, k.cloth);
            c.ellipse(ox + 96 + s * 45, oy + 37, 3.5, 2.5, k.accent);
        }
    }
    if (k.style == HairStyle::Ponytail) {
        c.ellipse(ox + 124, oy + 26, 6, 5, k.accent);
        c.ellipse(ox + 124, oy + 25, 2.5, 2, 7);
    }

    // 2. Body: shoulders and clothes, then the neck.
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        // The lean is left out here, so the body stays upright. The ellipse is centred at 164,
        // below the box, so just its upper part from ly 122 shows as shoulders.
        const double lx = x - ox + 0.5, ly = y - oy + 0.5;
        if (!in_ellipse(lx, ly, 96, 164, 94, 42)) return -1;
        const double t = std::clamp((std::abs(lx - 96) - 44) / 46.0, 0.0, 1.0);
        return blend(x, y, t * 0.6, k.cloth, k.cloth_dark);
    });
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        const double lx = x - ox + 0.5, ly = y - oy + 0.5;
        const bool neck = std::abs(lx - 96) < 8.5 && ly > 100 && ly < 128;
        // The opening is 13.2 pixels to each side at 122 and closes at 146. The collar lines below
        // run from 83 and 109 to 96, 146 to follow these edges, so the numbers have to change
        // together.
        const bool vneck = ly >= 122 && ly < 146 && std::abs(lx - 96) < (146 - ly) * 0.55;
        if (!neck && !vneck) return -1;
        // The chin's shadow: fully shaded down to ly 112, half at 116, plain skin from 120.
        if (ly < 120) return blend(x, y, std::clamp((120 - ly) / 8.0, 0.0, 1.0), kSkin, kSkinShade);
        return kSkin;
    });
    // Collar trim along the V.
    c.line(ox + 83, oy + 122, ox + 96, oy + 146, k.accent, 2.5);
    c.line(ox + 109, oy + 122, ox + 96, oy + 146, k.accent, 2.5);
    c.line(ox + 58, oy + 127, ox + 83, oy + 122, k.accent, 2);
    c.line(ox + 134, oy + 127, ox + 109, oy + 122, k.accent, 2);
    // A fold of the sleeve at each shoulder.
    c.stroke({{ox + 30.0, oy + 140.0}, {ox + 38.0, oy + 150.0}, {ox + 40.0, oy + 158.0}}, k.cloth_dark, 1.5);
    c.stroke({{ox + 162.0, oy + 140.0}, {ox + 154.0, oy + 150.0}, {ox + 152.0, oy + 158.0}}, k.cloth_dark, 1.5);

    // Something at the neck, in the accent colour.
    switch (k.neckwear) {
        case Neckwear::None:
            break;
        case Neckwear::Pendant:
            c.stroke({{ox + 87.0, oy + 122.0}, {ox + 92.0, oy + 134.0}, {ox + 96.0, oy + 137.0}, {ox + 100.0, oy + 134.0}, {ox + 105.0, oy + 122.0}}, 6, 1);
            c.ellipse(ox + 96, oy + 140, 3.2, 3.2, 6);
            c.set(ox + 95, oy + 139, kWhite);
            break;
        case Neckwear::RibbonTie:
            c.polygon({{ox + 96.0, oy + 140.0}, {ox + 83.0, oy + 133.0}, {ox + 84.0, oy + 148.0}}, k.accent);
            c.polygon({{ox + 96.0, oy + 140.0}, {ox + 109.0, oy + 133.0}, {ox + 108.0, oy + 148.0}}, k.accent);
            c.polygon({{ox + 93.0, oy + 141.0}, {ox + 99.0, oy + 141.0}, {ox + 103.0, oy + 157.0}, {ox + 89.0, oy + 157.0}}, k.accent);
            c.ellipse(ox + 96, oy + 140, 3.5, 3.5, k.accent);
            c.line(ox + 96, oy + 143, ox + 96, oy + 156, k.ink, 1);
            break;
        case Neckwear::Brooch:
            c.ellipse(ox + 96, oy + 142, 6, 5, 6);
            // A white accent is swapped for colour 5, since the white glint drawn next would not
            // show on it.
            c.ellipse(ox + 96, oy + 142, 4, 3.2, k.accent == kWhite ? 5 : k.accent);
            c.ellipse(ox + 95, oy + 141, 1.2, 1, kWhite);
            break;
        case Neckwear::Scarf:
            c.polygon({{ox + 80.0, oy + 120.0}, {ox + 112.0, oy + 120.0}, {ox + 106.0, oy + 132.0}, {ox + 86.0, oy + 132.0}}, k.accent);
            c.polygon({{ox + 98.0, oy + 130.0}, {ox + 108.0, oy + 130.0}, {ox + 112.0, oy + 154.0}, {ox + 102.0, oy + 156.0}}, k.accent);
            c.line(ox + 86, oy + 126, ox + 106, oy + 126, 13, 1);
            break;
    }

    // 3. Ears and face.
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        double lx, ly;
        local(x, y, lx, ly);
        const bool ear = in_ellipse(lx, ly, 59, 84, 5, 9) || in_ellipse(lx, ly, 133, 84, 5, 9);
        if (!in_face(lx, ly) && !ear) return -1;
        // Tested before the face tones, so where ear and cheek overlap the ear's shade wins.
        if (ear) return kSkinShade;
        // Shade under the fringe and along the right cheek.
        if (ly < fringe(k.fringe, lx) + 5) return blend(x, y, 0.5, kSkin, kSkinShade);
        if (lx > 122 && ly > 80) return blend(x, y, 0.4, kSkin, kSkinShade);
        return kSkin;
    });

    // 4. Fringe and side locks over the face.
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        double lx, ly;
        local(x, y, lx, ly);
        const bool crown = in_ellipse(lx, ly, 96, 62, 41, 44) && ly < fringe(k.fringe, lx) && ly < 76;
        // The two locks mirror each other about x 96. Each narrows downwards on its inner side,
        // and its lower end slants, reaching 112 at the outer edge but only 100 ten pixels further
        // in.
        const bool left_lock = lx > 55 && lx < 68 - (ly - 60) * 0.08 && ly > 50 && ly < 112 - (lx - 55) * 1.2;
        const bool right_lock = lx < 137 && lx > 124 + (ly - 60) * 0.08 && ly > 50 && ly < 112 - (137 - lx) * 1.2;
        if (!crown && !left_lock && !right_lock) return -1;
        return hair_tone(k, x, y, lx, ly, 34);
    });
    if (k.hairband) c.stroke({{ox + 56.0, oy + 56.0}, {ox + 70.0, oy + 33.0}, {ox + 96.0, oy + 24.0}, {ox + 122.0, oy + 33.0}, {ox + 136.0, oy + 56.0}}, kWhite, 4);
    if (k.ribbon) {
        const double bx = ox + 126, by = oy + 30;
        c.polygon({{bx, by}, {bx - 16, by - 10}, {bx - 14, by + 10}}, k.accent);
        c.polygon({{bx, by}, {bx + 16, by - 10}, {bx + 14, by + 10}}, k.accent);
        c.ellipse(bx, by, 4, 4, k.accent);
        c.line(bx - 14, by - 6, bx - 3, by, k.cloth_dark, 1);
        c.line(bx + 14, by - 6, bx + 3, by, k.cloth_dark, 1);
    }
    // Ears, ribbon and hairband are painted before the ink step so that they get outlines too.
    if (k.bunny_ears) {
        for (int s : {-1, 1}) {
            const double ex = ox + 96 + s * 20, ey = oy + 10;
            c.polygon({{ex - 8.0 * s, ey + 16}, {ex - 2.0 * s + s * 10, ey - 8}, {ex + s * 16.0, ey - 4}, {ex + s * 8.0, ey + 16}}, k.cloth);
            c.polygon({{ex - 3.0 * s, ey + 12}, {ex + s * 9.0, ey - 4}, {ex + s * 12.0, ey - 2}, {ex + s * 6.0, ey + 12}}, kMagenta);
        }
    }

    // 5. Ink lines between the big areas and around the figure.
    {
        // Sorts colours into empty, skin, hair and everything else. Skin and hair shades count as
        // one group each, so shading inside an area draws no line.
        auto group = [&](int col) -> int {
            if (col == 0) return 0;
            if (col == kSkin || col == kSkinShade) return 1;
            if (col == k.hair || col == k.hair_light || col == k.hair_dark) return 2;
            return 3;
        };
        // Neighbours are read from a copy taken before any ink. Read from c itself, a fresh ink
        // pixel would pass for clothing beside skin, and the line would spread across the face.
        const Canvas before = c;
        c.shade(x0, y0, x1, y1, [&](int x, int y) {
            const int g = group(before.get(x, y));
            if (g == 0) return -1;
            auto other = [&](int xx, int yy) {
                const int v = before.get(xx, yy);
                // Anything beyond the box counts as empty, so the body gets an ink line where the
                // bottom edge cuts it off.
                if (v < 0 || xx < x0 || xx > x1 || yy < y0 || yy > y1) return 0;
                return group(v);
            };
            const int r = other(x + 1, y), d = other(x, y + 1), l = other(x - 1, y), u = other(x, y - 1);
            // The silhouette is tested first and wins over the inner borders. Inside, only the
            // skin side of a skin border is inked, and only the hair side where hair meets
            // clothes, which keeps those lines one pixel wide.
            if (r == 0 || d == 0 || l == 0 || u == 0) return k.ink;          // silhouette
            if (g == 1 && (r == 2 || d == 2 || l == 2 || u == 2)) return k.ink;   // skin meets hair
            if (g == 1 && (r == 3 || d == 3 || l == 3 || u == 3)) return k.ink;   // skin meets clothes
            if (g == 2 && (r == 3 || d == 3 || l == 3 || u == 3)) return k.hair_dark;
            return -1;
        });
    }

    // 6. Eyes, brows, nose, mouth, blush.
    auto eye = [&](double ex, bool closed) {
        const double X = ox + ex + (k.tilt_left ? -1.5 : 0), Y = oy + 84;
        if (closed) {
            c.stroke({{X - 10, Y + 1}, {X - 5, Y + 5}, {X, Y + 6}, {X + 5, Y + 5}, {X + 10, Y + 1}}, k.ink, 2.2);
            c.line(X + 10, Y + 1, X + 13, Y - 1, k.ink, 1.5);
            return;
        }
        // The layers depend on this order: white, iris, pupil, glints, and the lids last, over the
        // rim of the white.
        c.ellipse(X, Y + 2, 10, 11.5, kWhite);
        c.shade(static_cast<int>(X - 9), static_cast<int>(Y - 9), static_cast<int>(X + 9), static_cast<int>(Y + 14), [&](int x, int y) {
            const double dx = (x + 0.5 - X) / 7.6, dy = (y + 0.5 - (Y + 3.5)) / 9.8;
            if (dx * dx + dy * dy > 1) return -1;
            // t runs down the iris from 0 near its top to 1 near its bottom. The upper third is
            // darkened with ink as if shaded by the lid, and past 0.72 eye_light comes in: at t
            // 0.9 its share is 0.18 * 3 = 0.54.
            const double t = (y + 0.5 - (Y - 6)) / 19.0;
            if (t < 0.35) return blend(x, y, 0.7, k.eye, k.ink);
            if (t > 0.72) return blend(x, y, (t - 0.72) * 3.0, k.eye, k.eye_light);
            return k.eye;
        });
        c.ellipse(X, Y + 3.5, 3.4, 5, k.ink);
        c.ellipse(X - 3.2, Y - 0.5, 2.6, 3.1, kWhite);
        c.ellipse(X + 3.0, Y + 8.0, 1.3, 1.3, kWhite);
        // Upper lid with a flick of lashes at the outer corner, and a short lower lid.
        const double side = ex < 96 ? -1 : 1;
        c.stroke({{X - 11, Y - 3}, {X - 6, Y - 8}, {X, Y - 9.5}, {X + 6, Y - 8}, {X + 11, Y - 3}}, k.ink, 2.8);
        c.line(X + side * 10, Y - 4, X + side * 14, Y - 7, k.ink, 1.6);
        c.line(X - 6, Y + 14, X + 6, Y + 14, k.ink, 1);
    };
    eye(78, false);
    eye(114, k.wink);
    // Brows over the fringe, thin and a little raised.
    c.stroke({{ox + 68.0, oy + 67.0}, {ox + 77.0, oy + 64.0}, {ox + 86.0, oy + 66.0}}, k.hair_dark, 1.6);
    c.stroke({{ox + 106.0, oy + 66.0}, {ox + 115.0, oy + 64.0}, {ox + 124.0, oy + 67.0}}, k.hair_dark, 1.6);
    // Blush.
    for (double bx : {72.0, 120.0}) {
        c.shade(ox + static_cast<int>(bx) - 9, oy + 96, ox + static_cast<int>(bx) + 9, oy + 101, [&](int x, int y) {
            // Recolours plain skin only, so hair locks and ink lines that cross the cheek stay as
            // they are.
            if (c.get(x, y) != kSkin && c.get(x, y) != kSkinShade) return -1;
            const double d = std::hypot((x + 0.5 - ox - bx) / 9.0, (y + 0.5 - oy - 98.5) / 3.0);
            // The tint is 0.45 in the middle and fades to nothing at the rim; halfway out it is
            // 0.45 * 0.75 = 0.34.
            return d < 1 ? blend(x, y, 0.45 * (1 - d * d), kSkin, kMagenta) : -1;
        });
    }
    c.line(ox + 97, oy + 99, ox + 98, oy + 101, kSkinDeep, 1.2);
    const double mx = ox + 96 + (k.tilt_left ? -1 : 0), my = oy + 108;
    switch (k.mouth) {
        case Mouth::Smile:
            c.stroke({{mx - 7, my - 1}, {mx - 3, my + 2}, {mx + 3, my + 2}, {mx + 7, my - 1}}, k.ink, 1.6);
            break;
        case Mouth::Calm:
            c.line(mx - 4, my + 1, mx + 4, my + 1, k.ink, 1.4);
            break;
        case Mouth::Open:
            c.shade(static_cast<int>(mx - 7), static_cast<int>(my - 2), static_cast<int>(mx + 7), static_cast<int>(my + 7), [&](int x, int y) {
                const double dx = (x + 0.5 - mx) / 6.5, dy = (y + 0.5 - (my - 1)) / 7.0;
                // Dropping negative dy leaves the lower half of an ellipse, flat along the top;
                // its lowest part is red and the rest dark.
                return (dy >= 0 && dx * dx + dy * dy <= 1) ? (dy > 0.55 ? kRed : k.ink) : -1;
            });
            break;
        case Mouth::Grin:
            c.shade(static_cast<int>(mx - 9), static_cast<int>(my - 3), static_cast<int>(mx + 9), static_cast<int>(my + 7), [&](int x, int y) {
                const double dx = (x + 0.5 - mx) / 8.5, dy = (y + 0.5 - (my - 2)) / 8.0;
                if (dy < 0 || dx * dx + dy * dy > 1) return -1;
                // Three bands from the flat top down: white to 0.3 of the depth, ink to 0.7, then
                // red.
                if (dy < 0.3) return kWhite;
                return dy > 0.7 ? kRed : k.ink;
            });
            break;
    }
}

}  // namespace art
