// The main menu: six labelled buttons on a night-blue frame, in the eight colours that every
// palette the menu is shown with keeps (0-7).
#include <cmath>
#include <iterator>
#include <numbers>

#include "pictures.h"
#include "shapes.h"

namespace art {

namespace {

constexpr int kBlack = 0, kBlue = 1, kRed = 2, kMagenta = 3, kGreen = 4, kCyan = 5, kYellow = 6, kWhite = 7;

struct Button {
    int x0, y0, x1, y1;   // picture coordinates, inclusive
    int face;             // main colour
    // Centred on the plate at the bottom of the button; sub goes across the top.
    const char* label;
    const char* sub;
};

// Picture origin on the screen: 128,54. The click regions (screen) minus the origin, inset a little.
constexpr Button kButtons[] = {
    {12, 70, 136, 163, kRed, "カジノ", "CASINO"},
    {147, 74, 289, 163, kMagenta, "ヒロイン紹介", "HEROINES"},
    {304, 74, 424, 163, kCyan, "スタッフ", "STAFF"},
    {13, 176, 132, 274, kGreen, "射撃場", "SHOOTING"},
    {152, 176, 280, 274, kYellow, "競馬", "HORSE RACE"},
    {303, 182, 424, 277, kBlue, "終了", "EXIT"},
};

// Painted from back to front: each shape covers the middle of the one before, so the white rim is
// just what the smaller face leaves showing.
void draw_button(Canvas& c, const Button& b) {
    const int face = b.face;
    const int light = kWhite;
    // Drop shadow, then the rim and a face that darkens downwards.
    c.round_rect(b.x0 + 3, b.y0 + 3, b.x1 + 3, b.y1 + 3, 8, kBlue);
    c.round_rect(b.x0, b.y0, b.x1, b.y1, 8, kWhite);
    c.round_rect(b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2, 7, face);
    // A double, so that t below is a fraction; dividing by an int would give 0 on every row.
    const double h = b.y1 - b.y0;
    c.shade(b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2, [&](int x, int y) {
        // The shaded box has square corners but the face has round ones, so this test keeps the
        // white rim out of the shading.
        if (c.get(x, y) != face) return -1;
        const double t = (y - b.y0) / h;
        if (t < 0.12) return blend(x, y, 0.5 - t * 3, face, light);   // gloss along the top
        // Black sets in at 45% of the height. On the first button, 93 high, row 161 has t = 91/93,
        // about 0.98, which gives a black share of 0.48.
        return blend(x, y, (t - 0.45) * 0.9, face, kBlack);
    });
    // Label plate at the bottom.
    const int plate_y0 = b.y1 - 30;
    // A blue plate would vanish on the blue EXIT face, so that one button gets magenta.
    const int plate = face == kBlue ? kMagenta : kBlue;
    c.round_rect(b.x0 + 8, plate_y0, b.x1 - 8, b.y1 - 8, 5, plate);
    c.frame_rect(b.x0 + 9, plate_y0 + 1, b.x1 - 9, b.y1 - 9, face == kYellow ? kWhite : face);
    const int w = Canvas::text_width(b.label);
    const int tx = (b.x0 + b.x1 + 1) / 2 - w / 2;
    // Two copies one pixel apart make the strokes bolder.
    c.text(tx + 1, plate_y0 + 3, b.label, kWhite);
    c.text(tx, plate_y0 + 3, b.label, kWhite);
    const int sw = Canvas::text_width(b.sub);
    c.text_bordered((b.x0 + b.x1 + 1) / 2 - sw / 2, b.y0 + 6, b.sub, kWhite, kBlue);
}

void icon_cards(Canvas& c, double cx, double cy) {
    // Each card is a black shape under a white one that is a pixel smaller on every side, which
    // leaves an outline. The casts drop half pixels: on the first button cy is 112.5, so cy - 14
    // becomes 98.
    c.round_rect(static_cast<int>(cx - 26), static_cast<int>(cy - 14), static_cast<int>(cx - 2), static_cast<int>(cy + 18), 3, kBlack);
    c.round_rect(static_cast<int>(cx - 25), static_cast<int>(cy - 13), static_cast<int>(cx - 3), static_cast<int>(cy + 17), 3, kWhite);
    draw_spade(c, cx - 14, cy + 2, 8, kBlack);
    c.round_rect(static_cast<int>(cx - 4), static_cast<int>(cy - 18), static_cast<int>(cx + 20), static_cast<int>(cy + 14), 3, kBlack);
    c.round_rect(static_cast<int>(cx - 3), static_cast<int>(cy - 17), static_cast<int>(cx + 19), static_cast<int>(cy + 13), 3, kWhite);
    draw_heart(c, cx + 8, cy - 2, 8, kRed);
    // A chip in front.
    c.ellipse(cx + 18, cy + 16, 11, 7, kBlack);
    c.ellipse(cx + 18, cy + 15, 10, 6, kYellow);
    c.ellipse(cx + 18, cy + 15, 5, 3, kRed);
}

void icon_heart(Canvas& c, double cx, double cy) {
    draw_heart(c, cx + 1, cy + 1, 19, kBlack);
    draw_heart(c, cx, cy, 18, kRed);
    c.shade(static_cast<int>(cx - 20), static_cast<int>(cy - 20), static_cast<int>(cx + 20), static_cast<int>(cy + 20), [&](int x, int y) {
        // Confines the glow to the heart, since the box is larger. This relies on the button's
        // face not being red, or the glow would spill onto it.
        if (c.get(x, y) != kRed) return -1;
        const double t = std::hypot(x - (cx - 7), y - (cy - 7)) / 14.0;
        return t < 1 ? blend(x, y, 1 - t, kRed, kMagenta) : -1;
    });
    c.ellipse(cx - 9, cy - 7, 2.5, 2.5, kWhite);
    draw_sparkle(c, cx + 22, cy - 12, 6, kYellow);
    draw_sparkle(c, cx - 24, cy + 8, 4, kWhite);
}

void icon_clapper(Canvas& c, double cx, double cy) {
    draw_star(c, cx + 1, cy + 1, 20, 8.5, kBlack);
    draw_star(c, cx, cy, 20, 8.5, kYellow);
    draw_star(c, cx - 2, cy - 2, 10, 4, kWhite);
    draw_sparkle(c, cx + 24, cy - 10, 5, kWhite);
    draw_sparkle(c, cx - 24, cy + 10, 4, kYellow);
}

void icon_target(Canvas& c, double cx, double cy) {
    const int rings[] = {kWhite, kRed, kWhite, kRed};
    // Largest first, so each smaller disc leaves a ring of the last one showing: radii 20, 15, 10
    // and 5, with red in the centre.
    for (int i = 0; i < 4; ++i) c.ellipse(cx, cy, 20 - 5 * i, 20 - 5 * i, rings[i]);
    c.ring(cx, cy, 20, 22, kBlue);
    c.line(cx - 26, cy, cx + 26, cy, kBlue, 2);
    c.line(cx, cy - 26, cx, cy + 26, kBlue, 2);
    c.ring(cx, cy, 12, 13.5, kBlue);
}

void icon_horseshoe(Canvas& c, double cx, double cy) {
    // Tests a pixel's centre against the shoe; grow moves both its inner and outer edges outwards.
    // The arc reaches down to dy = 6 while the legs start at 0, so the two overlap and join
    // without a gap.
    auto shoe = [&](double x, double y, double grow) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double d = std::hypot(dx, dy * 1.1);
        const bool arc = d >= 11 - grow && d <= 21 + grow && dy < 6;
        const bool legs = std::abs(dx) >= 11 - grow && std::abs(dx) <= 21 + grow && dy >= 0 && dy <= 20 + grow;
        return arc || legs;
    };
    c.shade(static_cast<int>(cx - 26), static_cast<int>(cy - 26), static_cast<int>(cx + 26), static_cast<int>(cy + 26), [&](int x, int y) {
        // The body is tested first, so blue lands only on the 1.6-pixel margin around it.
        if (shoe(x, y, 0)) return blend(x, y, 0.5 + (x - cx + y - cy) / 50.0, kWhite, kCyan);
        return shoe(x, y, 1.6) ? kBlue : -1;
    });
    for (int i = 0; i < 3; ++i) {   // nail holes
        // Angles past pi have a negative sine, which puts the holes on the upper arch, at radius
        // 16, midway between 11 and 21. The first, at 198 degrees, lies about 15 pixels to the
        // side and 4.5 up; the second ellipse mirrors it.
        const double a = std::numbers::pi * (1.1 + 0.28 * i);
        c.ellipse(cx + 16 * std::cos(a), cy + 16 * std::sin(a) / 1.1, 1.5, 1.5, kBlue);
        c.ellipse(cx - 16 * std::cos(a), cy + 16 * std::sin(a) / 1.1, 1.5, 1.5, kBlue);
    }
    c.ellipse(cx - 16, cy + 12, 1.5, 1.5, kBlue);
    c.ellipse(cx + 16, cy + 12, 1.5, 1.5, kBlue);
}

void icon_door(Canvas& c, double cx, double cy) {
    // The frame spans cx - 16 to cx + 12 and the arrow ends at cx + 34, so the drawing is off
    // centre; draw_menu passes a cx 8 pixels to the left to balance it.
    const int x0 = static_cast<int>(cx - 14), y0 = static_cast<int>(cy - 20);
    c.fill_rect(x0 - 2, y0 - 2, x0 + 26, y0 + 40, kBlack);
    c.fill_rect(x0, y0, x0 + 24, y0 + 38, kWhite);
    c.polygon({{cx - 12.0, cy - 18.0}, {cx + 4.0, cy - 14.0}, {cx + 4.0, cy + 22.0}, {cx - 12.0, cy + 18.0}}, kCyan);
    c.ellipse(cx + 1, cy + 2, 1.8, 1.8, kBlack);
    // Arrow out of the door.
    c.polygon({{cx + 14.0, cy - 4.0}, {cx + 24.0, cy - 4.0}, {cx + 24.0, cy - 10.0}, {cx + 34.0, cy},
               {cx + 24.0, cy + 10.0}, {cx + 24.0, cy + 4.0}, {cx + 14.0, cy + 4.0}}, kYellow);
}

Canvas draw_menu() {
    Canvas c(448, 296, standard(0), kBlack);
    // Night-blue frame with a thin white line inside.
    c.shade(0, 0, 447, 295, [&](int x, int y) {
        // Distance to the nearest side: 0 to 5 is the frame, with the cyan line at 3.
        const int edge = std::min(std::min(x, 447 - x), std::min(y, 295 - y));
        if (edge > 5) return -1;
        return edge == 3 ? kCyan : kBlue;
    });
    c.frame_rect(8, 8, 439, 287, kBlue);
    // Stars scattered over the background.
    for (int i = 0; i < 70; ++i) {
        // A fixed formula instead of random numbers, so the picture comes out the same each time.
        // The remainders keep x in 12-435 and y in 12-283, inside the frame line; star 1 lands at
        // 122, 76.
        const int x = 12 + (i * 97 + i * i * 13) % 424;
        const int y = 12 + (i * 57 + i * i * 7) % 272;
        c.set(x, y, i % 5 == 0 ? kWhite : kBlue);
        if (i % 11 == 0) draw_sparkle(c, x, y, 3, kWhite);
    }
    // Title banner.
    c.round_rect(96, 14, 352, 58, 10, kWhite);
    c.round_rect(98, 16, 350, 56, 9, kBlue);
    c.shade(98, 16, 350, 56, [&](int x, int y) {
        if (c.get(x, y) != kBlue) return -1;
        return blend(x, y, (y - 16) / 40.0, kBlue, kMagenta);
    });
    const char* title = "メインメニュー";
    const int tw = Canvas::text_width(title, 2);
    // The black copy sits a pixel lower than the yellow text and must come first to act as its
    // shadow.
    c.text_bordered(224 - tw / 2 + 1, 20, title, kBlack, kBlack, 2);
    c.text(224 - tw / 2, 19, title, kYellow, 2);
    c.text(224 - tw / 2 + 1, 19, title, kYellow, 2);
    draw_sparkle(c, 86, 24, 6, kYellow);
    draw_sparkle(c, 362, 48, 6, kYellow);

    for (const Button& b : kButtons) draw_button(c, b);
    // Each button's icon, a little above its middle; the door stands left to leave its arrow room.
    using Icon = void (*)(Canvas&, double, double);
    constexpr Icon kIcons[] = {icon_cards, icon_heart, icon_clapper, icon_target, icon_horseshoe, icon_door};
    // Only the counts are checked. Icons and buttons are paired by index, so reordering one table
    // means reordering the other.
    static_assert(std::size(kIcons) == std::size(kButtons));
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const Button& b = kButtons[i];
        kIcons[i](c, (b.x0 + b.x1) / 2.0 - (kIcons[i] == icon_door ? 8 : 0), (b.y0 + b.y1) / 2.0 - 4);
    }
    return c;
}

}  // namespace

std::vector<PictureSource> menu_pictures() { return {{"m_menu1.pex", false, draw_menu}}; }

}  // namespace art
