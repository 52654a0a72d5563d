#include "figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {

namespace {

constexpr int kWhite = 7, kRed = 2, kMagenta = 3, kSkin = 12, kSkinShade = 11, kSkinDeep = 13;
constexpr double kPi = std::numbers::pi;

// Membership tests in local coordinates of the 192 x 158 bust.
bool in_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

bool in_face(double x, double y) {
    if (in_ellipse(x, y, 96, 66, 36, 40)) return true;
    if (y < 70 || y > 117) return false;
    // The jaw narrows from the cheeks to a soft chin.
    const double t = (y - 70) / 47.0;
    const double half = 36 * (1 - t * t * 0.8) - 6 * t;
    return std::abs(x - 96) <= half;
}

// Lower edge of the fringe: five locks pointing down.
double fringe(double x) {
    const double u = (x - 58) / 76.0 * 5.0;
    const double f = u - std::floor(u);
    const double tip = 1.0 - std::abs(f - 0.5) * 2.0;   // 0 at lock edges, 1 at the tips
    const int lock = static_cast<int>(std::floor(u));
    const double len = (lock == 2 ? 15 : (lock == 1 || lock == 3 ? 17 : 12));
    return 52 + len * std::pow(tip, 0.8);
}

int hair_tone(const Look& k, int x, int y, double lx, double ly, double shine_y) {
    // Shine: a band across the crown; shadow towards the lower and outer parts.
    const double band = std::abs(ly - shine_y);
    if (band < 3.5 && ly < 60) return blend(x, y, 0.65, k.hair, k.hair_light);
    const double shadow = std::clamp((ly - 80) / 70.0, 0.0, 1.0) * 0.7 + std::clamp((std::abs(lx - 96) - 34) / 20.0, 0.0, 1.0) * 0.5;
    return blend(x, y, shadow, k.hair, k.hair_dark);
}

}  // namespace

void draw_bust(Canvas& c, const Look& k, int ox, int oy) {
    const double tilt = k.tilt_left ? -3.0 : 0.0;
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
        bool in = in_ellipse(lx, ly, 96, 62, 43, 45);
        switch (k.style) {
            case HairStyle::Long:
                in = in || (ly > 60 && std::abs(lx - 96) < 44 + (ly - 60) * 0.12 + 2 * std::sin(ly / 9.0));
                break;
            case HairStyle::TwinTails:
                for (int s : {-1, 1}) {
                    const double tx = 96 + s * (52 + 10 * std::sin((ly - 40) / 40.0 * kPi / 2));
                    const double w = ly < 40 ? 0 : 13 * std::sin(std::clamp((ly - 40) / 118.0, 0.0, 1.0) * kPi) + 5;
                    if (ly > 40 && std::abs(lx - tx) < w) in = true;
                }
                in = in || (ly > 60 && ly < 100 && std::abs(lx - 96) < 44);
                break;
            case HairStyle::Bob:
                in = in || (ly > 60 && ly < 118 + 4 * std::sin(lx / 6.0) && std::abs(lx - 96) < 45 - std::max(0.0, ly - 100) * 0.4);
                break;
            case HairStyle::Ponytail: {
                const double tx = 150 + 8 * std::sin((ly - 30) / 30.0);
                const double w = 15 * std::sin(std::clamp((ly - 26) / 110.0, 0.0, 1.0) * kPi);
                in = in || (ly > 26 && ly < 136 && std::abs(lx - tx) < w);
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
            c.ellipse(ox + 96 + s * 52, oy + 44, 6, 4, k.accent);
            c.ellipse(ox + 96 + s * 52, oy + 44, 3, 2, k.cloth);
        }
    }

    // 2. Body: shoulders and clothes, then the neck.
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        const double lx = x - ox + 0.5, ly = y - oy + 0.5;
        if (!in_ellipse(lx, ly, 96, 176, 84, 48)) return -1;
        const double t = std::clamp((std::abs(lx - 96) - 30) / 50.0, 0.0, 1.0);
        return blend(x, y, t * 0.8, k.cloth, k.cloth_dark);
    });
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        const double lx = x - ox + 0.5, ly = y - oy + 0.5;
        const bool neck = std::abs(lx - 96) < 12 && ly > 100 && ly < 136;
        const bool vneck = ly >= 128 && ly < 152 && std::abs(lx - 96) < (152 - ly) * 0.55;
        if (!neck && !vneck) return -1;
        if (ly < 124) return blend(x, y, std::clamp((124 - ly) / 12.0, 0.0, 1.0), kSkin, kSkinShade);
        return kSkin;
    });
    // Collar trim along the V.
    c.line(ox + 83, oy + 128, ox + 96, oy + 152, k.accent, 2.5);
    c.line(ox + 109, oy + 128, ox + 96, oy + 152, k.accent, 2.5);
    c.line(ox + 60, oy + 135, ox + 83, oy + 128, k.accent, 2);
    c.line(ox + 132, oy + 135, ox + 109, oy + 128, k.accent, 2);

    // 3. Ears and face.
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        double lx, ly;
        local(x, y, lx, ly);
        const bool ear = in_ellipse(lx, ly, 59, 84, 5, 9) || in_ellipse(lx, ly, 133, 84, 5, 9);
        if (!in_face(lx, ly) && !ear) return -1;
        if (ear) return kSkinShade;
        // Shade under the fringe and along the right cheek.
        if (ly < fringe(lx) + 5) return blend(x, y, 0.5, kSkin, kSkinShade);
        if (lx > 122 && ly > 80) return blend(x, y, 0.4, kSkin, kSkinShade);
        return kSkin;
    });

    // 4. Fringe and side locks over the face.
    c.shade(x0, y0, x1, y1, [&](int x, int y) {
        double lx, ly;
        local(x, y, lx, ly);
        const bool crown = in_ellipse(lx, ly, 96, 62, 41, 44) && ly < fringe(lx) && ly < 76;
        const bool left_lock = lx > 55 && lx < 68 - (ly - 60) * 0.08 && ly > 50 && ly < 112 - (lx - 55) * 1.2;
        const bool right_lock = lx < 137 && lx > 124 + (ly - 60) * 0.08 && ly > 50 && ly < 112 - (137 - lx) * 1.2;
        if (!crown && !left_lock && !right_lock) return -1;
        return hair_tone(k, x, y, lx, ly, 34);
    });
    if (k.hairband) c.stroke({{ox + 56.0, oy + 56.0}, {ox + 70.0, oy + 33.0}, {ox + 96.0, oy + 24.0}, {ox + 122.0, oy + 33.0}, {ox + 136.0, oy + 56.0}}, k.accent, 4);
    if (k.ribbon) {
        const double bx = ox + 126, by = oy + 30;
        c.polygon({{bx, by}, {bx - 16, by - 10}, {bx - 14, by + 10}}, k.accent);
        c.polygon({{bx, by}, {bx + 16, by - 10}, {bx + 14, by + 10}}, k.accent);
        c.ellipse(bx, by, 4, 4, k.accent);
        c.line(bx - 14, by - 6, bx - 3, by, k.cloth_dark, 1);
        c.line(bx + 14, by - 6, bx + 3, by, k.cloth_dark, 1);
    }
    if (k.bunny_ears) {
        for (int s : {-1, 1}) {
            const double ex = ox + 96 + s * 20, ey = oy + 10;
            c.polygon({{ex - 8.0 * s, ey + 16}, {ex - 2.0 * s + s * 10, ey - 8}, {ex + s * 16.0, ey - 4}, {ex + s * 8.0, ey + 16}}, k.cloth);
            c.polygon({{ex - 3.0 * s, ey + 12}, {ex + s * 9.0, ey - 4}, {ex + s * 12.0, ey - 2}, {ex + s * 6.0, ey + 12}}, kMagenta);
        }
    }

    // 5. Ink lines between the big areas and around the figure.
    {
        auto group = [&](int col) -> int {
            if (col == 0) return 0;
            if (col == kSkin || col == kSkinShade) return 1;
            if (col == k.hair || col == k.hair_light || col == k.hair_dark) return 2;
            return 3;
        };
        const Canvas before = c;
        c.shade(x0, y0, x1, y1, [&](int x, int y) {
            const int g = group(before.get(x, y));
            if (g == 0) return -1;
            auto other = [&](int xx, int yy) {
                const int v = before.get(xx, yy);
                if (v < 0 || xx < x0 || xx > x1 || yy < y0 || yy > y1) return 0;
                return group(v);
            };
            const int r = other(x + 1, y), d = other(x, y + 1), l = other(x - 1, y), u = other(x, y - 1);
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
        c.ellipse(X, Y + 2, 10, 11.5, kWhite);
        c.shade(static_cast<int>(X - 9), static_cast<int>(Y - 9), static_cast<int>(X + 9), static_cast<int>(Y + 14), [&](int x, int y) {
            const double dx = (x + 0.5 - X) / 7.6, dy = (y + 0.5 - (Y + 3.5)) / 9.8;
            if (dx * dx + dy * dy > 1) return -1;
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
            if (c.get(x, y) != kSkin && c.get(x, y) != kSkinShade) return -1;
            const double d = std::hypot((x + 0.5 - ox - bx) / 9.0, (y + 0.5 - oy - 98.5) / 3.0);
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
                return (dy >= 0 && dx * dx + dy * dy <= 1) ? (dy > 0.55 ? kRed : k.ink) : -1;
            });
            break;
        case Mouth::Grin:
            c.shade(static_cast<int>(mx - 9), static_cast<int>(my - 3), static_cast<int>(mx + 9), static_cast<int>(my + 7), [&](int x, int y) {
                const double dx = (x + 0.5 - mx) / 8.5, dy = (y + 0.5 - (my - 2)) / 8.0;
                if (dy < 0 || dx * dx + dy * dy > 1) return -1;
                if (dy < 0.3) return kWhite;
                return dy > 0.7 ? kRed : k.ink;
            });
            break;
    }
}

void draw_bunny_girl(Canvas& c, const Look& k, double cx, bool hand_on_hip_left) {
    const int w = c.width(), h = c.height();
    auto in_leg = [&](double x, double y, double hipx, double footx) {
        if (y < 112 || y > 192) return false;
        const double t = (y - 112) / 80.0;
        const double lx = hipx + (footx - hipx) * t;
        const double half = 9.5 - 5.0 * t + 2.0 * std::sin(t * kPi) * (t < 0.5 ? 1 : 0.3);
        return std::abs(x - lx) <= half;
    };
    c.shade(0, 0, w - 1, h - 1, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        // Legs in dark tights with a sheen down the shin.
        const bool left = in_leg(px, py, cx - 8, cx - 2);
        const bool right = in_leg(px, py, cx + 8, cx + 3);
        if (left || right) {
            if (py > 186) return k.ink;   // shoes
            const double lx = left ? cx - 8 + 6 * (py - 112) / 80.0 : cx + 8 - 5 * (py - 112) / 80.0;
            const double sheen = 1 - std::abs(px - lx + 2) / 4.0;
            return blend(x, y, 0.35 + 0.4 * std::max(0.0, sheen), 15, kSkin);
        }
        return -1;
    });
    // Torso: the leotard from the chest to the hips.
    c.shade(0, 0, w - 1, h - 1, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        if (py < 52 || py > 120) return -1;
        double half;
        if (py < 74) half = 17 + (py - 52) * 0.05;
        else if (py < 96) half = 18 - (py - 74) * 0.25;
        else half = 12.5 + (py - 96) * 0.42;
        if (py > 110) half -= (py - 110) * 1.6 * (std::abs(px - cx) < 4 ? 1 : 0);   // the leg cut
        if (std::abs(px - cx) > half) return -1;
        const double t = std::abs(px - cx) / half;
        return blend(x, y, t > 0.6 ? (t - 0.6) * 2 : 0.0, k.cloth, k.cloth_dark);
    });
    // Shoulders, chest and arms in skin.
    c.shade(0, 0, w - 1, h - 1, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        const bool neck = std::abs(px - cx) < 6 && py > 34 && py < 50;
        const bool shoulders = py > 44 && py < 58 && std::abs(px - cx) < 22 - std::max(0.0, 50 - py) * 0.9 && c.get(x, y) != k.cloth && c.get(x, y) != k.cloth_dark;
        // Arms: upper arm down from the shoulder, forearm bent to the hip on one side.
        auto seg = [&](double ax, double ay, double bx, double by, double r) {
            const double dx = bx - ax, dy = by - ay;
            double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
            t = std::clamp(t, 0.0, 1.0);
            return std::hypot(px - ax - t * dx, py - ay - t * dy) <= r;
        };
        const double side_l = hand_on_hip_left ? 1 : 0;
        bool arm = seg(cx - 21, 52, cx - 26, 82, 4.5) || seg(cx + 21, 52, cx + 26, 82, 4.5);
        arm = arm || (side_l > 0 ? seg(cx - 26, 82, cx - 15, 100, 4) : seg(cx - 26, 82, cx - 27, 112, 3.8));
        arm = arm || (side_l > 0 ? seg(cx + 26, 82, cx + 28, 112, 3.8) : seg(cx + 26, 82, cx + 15, 100, 4));
        if (!(neck || shoulders || arm)) return -1;
        if (neck && py < 40) return kSkinShade;
        return kSkin;
    });
    // Cuffs and collar with a bow tie.
    c.fill_rect(static_cast<int>(cx - 6), 44, static_cast<int>(cx + 6), 46, kWhite);
    c.polygon({{cx, 46}, {cx - 6, 42.5}, {cx - 6, 49.5}}, kRed);
    c.polygon({{cx, 46}, {cx + 6, 42.5}, {cx + 6, 49.5}}, kRed);
    // Head: face, hair, ears folded over.
    c.shade(0, 0, w - 1, h - 1, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        const bool hair_back = in_ellipse(px, py, cx, 20, 17, 18) ||
                               (k.style == HairStyle::Long && py > 20 && py < 70 && std::abs(px - cx) < 17 + (py - 20) * 0.08 && c.get(x, y) != k.cloth);
        const bool face = in_ellipse(px, py, cx, 22, 13, 14) || (py > 22 && py < 37 && std::abs(px - cx) < 13 - (py - 22) * 0.7);
        if (face) {
            if (py < 15 + 3 * std::abs(std::sin((px - cx) / 4.0))) return k.hair;
            return kSkin;
        }
        if (hair_back) return hair_tone(k, x, y, (px - cx) * 2 + 96, py * 2, 20);
        return -1;
    });
    for (int s : {-1, 1}) {   // ears: up, then folded outwards at the tip
        c.polygon({{cx + s * 6.0, 8}, {cx + s * 10.0, 0}, {cx + s * 16.0, 0}, {cx + s * 12.0, 9}}, k.cloth);
        c.polygon({{cx + s * 14.0, 0}, {cx + s * 26.0, 2}, {cx + s * 24.0, 7}, {cx + s * 13.0, 5}}, k.cloth);
        c.polygon({{cx + s * 8.5, 7}, {cx + s * 11.5, 1.5}, {cx + s * 13.5, 1.5}, {cx + s * 11.0, 7}}, kMagenta);
    }
    c.outline_against(0, k.ink);
    // Face details, small.
    for (int s : {-1, 1}) {
        const double ex = cx + s * 5.5;
        c.ellipse(ex, 24, 2.6, 3.4, k.eye);
        c.ellipse(ex, 25, 1.2, 1.8, k.ink);
        c.set(static_cast<int>(ex - 1), 22, kWhite);
        c.line(ex - 3, 20.5, ex + 3, 20.5, k.ink, 1.2);
        if (k.wink && s > 0) {
            c.fill_rect(static_cast<int>(ex - 3), 21, static_cast<int>(ex + 3), 27, kSkin);
            c.stroke({{ex - 3, 24}, {ex, 26}, {ex + 3, 24}}, k.ink, 1.2);
        }
    }
    c.stroke({{cx - 3, 31}, {cx, 32.5}, {cx + 3, 31}}, kRed, 1.2);
    c.set(static_cast<int>(cx - 10), 29, kMagenta);
    c.set(static_cast<int>(cx + 9), 29, kMagenta);
    // A white tail at the hip.
    c.ellipse(cx + (hand_on_hip_left ? 17 : -17), 112, 4.5, 4.5, kWhite);
}

}  // namespace art
