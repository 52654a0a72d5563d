// The click regions lie over the things drawn for them, the sprites fit the frames the gallery
// copies, the wheel's ball block looks the same under every position of the running ball, and
// the resting ball lies in its pocket.
#include <cmath>

#include "casino/casino.h"
#include "casino/windows.h"
#include "game_data.h"
#include "shell/windows.h"

namespace {

using game_data::load;
using game_data::Picture;

struct Rect {
    int x1, y1, x2, y2;   // screen pixels, inclusive
};

// The colour under a screen point of a picture drawn at (x, y), snapped to a byte column.
int colour_at(const Picture& p, int px, int py, int x, int y) { return p.at(x - px / 8 * 8, y - py); }
bool covers(const Picture& p, int px, int py, int x, int y) { return p.inside(x - px / 8 * 8, y - py); }

// Share of the region's pixels (inside the picture) that are not colour 0.
double drawn_share(const Picture& p, int px, int py, const Rect& r) {
    int drawn = 0, all = 0;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            if (!covers(p, px, py, x, y)) continue;
            ++all;
            if (colour_at(p, px, py, x, y) != 0) ++drawn;
        }
    return all == 0 ? 0.0 : static_cast<double>(drawn) / all;
}

void expect_over_drawn(const Picture& p, int px, int py, const Rect& r, const std::string& what) {
    SCOPED_TRACE(what);
    const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    ASSERT_TRUE(covers(p, px, py, cx, cy)) << "the region's centre lies outside the picture";
    EXPECT_NE(colour_at(p, px, py, cx, cy), 0) << "the region's centre is background";
    EXPECT_GT(drawn_share(p, px, py, r), 0.8) << "most of the region is drawn";
}

TEST(Geometry, MainMenuRegionsLieOverTheirButtons) {
    const auto menu = load("m_menu1.pex");
    ASSERT_TRUE(menu);
    const Rect regions[] = {{271, 125, 421, 223}, {137, 223, 264, 332}, {276, 222, 412, 332},
                            {136, 120, 268, 224}, {427, 230, 556, 335}, {428, 124, 556, 222}};
    for (const Rect& r : regions) expect_over_drawn(*menu, 128, 54, r, std::to_string(r.x1) + "," + std::to_string(r.y1));
    // Between the buttons the background shows, so the six read as separate buttons.
    EXPECT_EQ(colour_at(*menu, 128, 54, 270, 170), 0);
    EXPECT_EQ(colour_at(*menu, 128, 54, 200, 221), 0);
}

TEST(Geometry, CalculatorKeysLieUnderTheirRegions) {
    const auto calc = load("dentaku.pex");
    ASSERT_TRUE(calc);
    const Rect keys[] = {{175, 90, 201, 115},  {200, 90, 224, 114},  {225, 92, 255, 117},  {172, 118, 202, 139},
                         {204, 116, 226, 139}, {224, 117, 255, 139}, {172, 140, 200, 166}, {200, 140, 228, 170},
                         {225, 139, 251, 163}, {249, 139, 277, 169}, {278, 134, 319, 169}, {270, 90, 315, 127},
                         {333, 94, 450, 152}};
    for (const Rect& r : keys) {
        const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
        SCOPED_TRACE(std::to_string(r.x1) + "," + std::to_string(r.y1));
        ASSERT_TRUE(covers(*calc, 176, 93, cx, cy));
        // Keys are drawn on the body: around the centre most pixels are a key's face, which is
        // neither background nor the body's navy.
        EXPECT_NE(colour_at(*calc, 176, 93, cx, cy), 0);
        int face = 0, all = 0;
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x) {
                const int c = colour_at(*calc, 176, 93, x, y);
                ++all;
                face += c != 0 && c != 1;
            }
        EXPECT_GT(face * 2, all);
    }
    // The amount appears on text row 11, columns 32-36: that strip lies on the dark display.
    for (int x = 256; x < 296; ++x)
        for (int y = 176; y < 192; ++y) EXPECT_EQ(colour_at(*calc, 176, 93, x, y), 0) << x << "," << y;
}

// The game's own rule, as the bets on red (48) and black (49) settle.
bool is_red(int n) { return game::bet_wins(48, static_cast<std::int16_t>(n)); }
bool is_black(int n) { return game::bet_wins(49, static_cast<std::int16_t>(n)); }

TEST(Geometry, RouletteSpotsLieOverTheLayoutInTheirColours) {
    const auto layout = load("layout.pex");
    ASSERT_TRUE(layout);
    const Rect numbers[36] = {
        {390, 81, 443, 93},   {445, 80, 499, 95},   {502, 77, 550, 93},   {389, 94, 443, 109},  {443, 94, 499, 110},
        {502, 94, 551, 112},  {390, 113, 445, 129}, {444, 112, 499, 127}, {503, 113, 550, 128}, {393, 129, 442, 145},
        {443, 129, 500, 145}, {501, 129, 548, 143}, {390, 147, 446, 164}, {445, 147, 501, 164}, {500, 147, 550, 163},
        {391, 165, 444, 183}, {443, 165, 502, 183}, {501, 165, 550, 183}, {391, 183, 444, 199}, {444, 184, 498, 199},
        {500, 184, 552, 198}, {389, 200, 444, 220}, {445, 200, 500, 219}, {501, 200, 549, 220}, {391, 221, 442, 240},
        {444, 219, 501, 238}, {500, 220, 550, 239}, {391, 240, 445, 257}, {444, 241, 502, 259}, {499, 239, 552, 258},
        {390, 257, 442, 276}, {445, 258, 499, 277}, {501, 258, 549, 277}, {392, 276, 444, 295}, {445, 277, 499, 295},
        {501, 277, 549, 294}};
    for (int n = 1; n <= 36; ++n) {
        SCOPED_TRACE("number " + std::to_string(n));
        const Rect& r = numbers[n - 1];
        // A small box around the centre: mostly the number's colour (white digits aside).
        const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
        int own = 0, all = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 10; x <= cx + 10; ++x) {
                ++all;
                const int c = colour_at(*layout, 328, 78, x, y);
                if (c == (is_red(n) ? 2 : 0)) ++own;
            }
        EXPECT_GT(own * 2, all) << "the spot is coloured as roulette colours the number";
        // The chip drawn for this number sits on its spot.
        const int k = n % 3 == 0 ? 2 : n % 3 - 1;
        const int chip_x = (416 + 54 * k) / 8 * 8 + 8, chip_y = 81 + 18 * ((n - 1) / 3) + 6;
        EXPECT_TRUE(chip_x >= r.x1 && chip_x <= r.x2 && chip_y >= r.y1 && chip_y <= r.y2);
    }
    // Outside bets: each spot holds a word or a diamond drawn on the felt (white, red or black).
    const Rect outside[9] = {{327, 79, 356, 112}, {328, 113, 358, 144}, {330, 146, 358, 178},
                             {330, 181, 359, 220}, {329, 222, 357, 256}, {329, 258, 357, 297},
                             {359, 80, 390, 146},  {358, 145, 391, 219}, {358, 220, 390, 295}};
    const int mark[9] = {7, 7, 2, 0, 7, 7, 7, 7, 7};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("outside bet " + std::to_string(i + 1));
        const Rect& r = outside[i];
        int marked = 0;
        for (int y = r.y1 + 2; y <= r.y2 - 2; ++y)
            for (int x = std::max(r.x1, 328) + 2; x <= r.x2 - 2; ++x)
                if (covers(*layout, 328, 78, x, y) && colour_at(*layout, 328, 78, x, y) == mark[i]) ++marked;
        EXPECT_GT(marked, 40);
    }
}

TEST(Geometry, TheLayoutsWordsStayOnTheirDarkPanels) {
    // The words of the outside bets and the dozens are white on dark panels: no white pixel of
    // theirs touches the felt, so none runs out of its panel (the shortest spots hold a word
    // only between their gold lines, which it may touch).
    const auto layout = load("layout.pex");
    ASSERT_TRUE(layout);
    constexpr int kGold = 6, kWhite = 7, kInk = 9;
    for (int y = 1; y < layout->height - 1; ++y)
        for (int x = 1; x < 61; ++x) {
            if (layout->at(x, y) != kWhite) continue;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int c = layout->at(x + dx, y + dy);
                EXPECT_TRUE(c == kWhite || c == kInk || c == kGold) << "white at " << x << "," << y << " beside colour " << c;
            }
        }
}

TEST(Geometry, BunnyGirlsStandUnderTheirRegions) {
    const auto left = load("mar_bun2.pex");
    const auto right = load("anj_bun3.pex");
    ASSERT_TRUE(left && right);
    for (const Rect& r : {Rect{0, 86, 83, 119}, Rect{0, 120, 86, 162}, Rect{0, 173, 91, 207}, Rect{0, 223, 98, 268}}) {
        const int cx = (r.x1 + r.x2) / 2, cy = std::max((r.y1 + r.y2) / 2, 96 + 4);
        EXPECT_NE(colour_at(*left, 0, 96, cx, cy), 0) << "left bunny region at y " << r.y1;
    }
    for (const Rect& band : {Rect{553, 93, 638, 121}, Rect{553, 124, 638, 167}, Rect{553, 170, 638, 203}, Rect{553, 213, 638, 270}}) {
        const int cx = (band.x1 + band.x2) / 2, cy = std::max((band.y1 + band.y2) / 2, 96 + 4);
        EXPECT_NE(colour_at(*right, 553, 96, cx, cy), 0) << "right bunny band at y " << band.y1;
    }
}

// The eleven frames of the spin: the ball sprite is the 24 x 17 block cut at 240,136 from the
// first wheel, pasted over the second (A) or the first (B) wheel at 96,88.
TEST(Geometry, TheWheelsTrackLooksTheSameUnderTheRunningBall) {
    const auto w1 = load("wheel1.pex");
    const auto w2 = load("wheel2.pex");
    ASSERT_TRUE(w1 && w2);
    const int frames[11][2] = {{144, 140}, {128, 171}, {136, 202}, {152, 224}, {184, 240}, {216, 232},
                               {240, 216}, {256, 192}, {256, 160}, {240, 136}, {216, 121}};
    for (int f = 0; f < 11; ++f) {
        const Picture& under = f % 2 == 0 ? *w2 : *w1;
        for (int dy = 0; dy < 17; ++dy)
            for (int dx = 0; dx < 24; ++dx) {
                const int block = w1->at(240 - 96 + dx, 136 - 88 + dy);
                const int there = under.at(frames[f][0] - 96 + dx, frames[f][1] - 88 + dy);
                ASSERT_EQ(block, there) << "frame " << f + 1 << " at " << dx << "," << dy;
            }
    }
    // Image B covers only 209 columns: the last seven are the same in both wheels.
    for (int y = 0; y < 195; ++y)
        for (int x = 209; x < 216; ++x) EXPECT_EQ(w1->at(x, y), w2->at(x, y));
    // The two frames differ, so the wheel seems to turn.
    int differ = 0;
    for (int y = 0; y < 195; ++y)
        for (int x = 0; x < 216; ++x) differ += w1->at(x, y) != w2->at(x, y);
    EXPECT_GT(differ, 500);
}

// For every number the ball rests in a pocket of that number's colour: the pixel under the
// centre of the ball, drawn at the game's resting place (x at its byte column), is the pocket's
// red, black or green.
TEST(Geometry, TheBallRestsInAPocketOfItsNumbersColour) {
    const auto wheel = load("wheel1.pex");
    const auto ball = load("ball.ped");
    ASSERT_TRUE(wheel && ball);
    EXPECT_LE(ball->width, 16);
    EXPECT_LE(ball->height, 17);
    constexpr int kRed = 2, kBlack = 9, kGreen = 4;
    for (int n = 0; n < 38; ++n) {
        const auto& rest = game::kBallPositions[static_cast<std::size_t>(n)];
        const int colour = is_red(n) ? kRed : is_black(n) ? kBlack : kGreen;
        const int x = rest.x / 8 * 8 + ball->width / 2, y = rest.y + ball->height / 2;
        EXPECT_EQ(colour_at(*wheel, 96, 88, x, y), colour)
            << (n == game::kDoubleZero ? std::string("00") : std::to_string(n)) << " resting at " << rest.x << "," << rest.y;
    }
    // At rest before a spin the ball lies opaque at 112,88, on the picture's background.
    for (int y = 0; y < ball->height; ++y)
        for (int x = 0; x < ball->width; ++x)
            if (ball->at(x, y) == 0) {
                EXPECT_EQ(colour_at(*wheel, 96, 88, 112 + x, 88 + y), 0);
            }
}

TEST(Geometry, GunmenFitTheirFramesAndPlacesAndStandUnderTheirHitBoxes) {
    struct Place {
        const char* name;
        Rect frame;     // on page 1, inclusive
        Rect erase;     // on the screen
        int hx1, hx2, hy1, hy2;   // hit box, bounds excluded
    };
    const Place places[] = {
        {"gunman1.ped", {0, 83, 48, 165}, {184, 179, 232, 262}, 192, 224, 182, 234},
        {"gunman2.ped", {56, 0, 88, 56}, {232, 173, 264, 229}, 238, 258, 175, 210},
        {"gunman3.ped", {0, 249, 24, 295}, {272, 161, 296, 207}, 276, 292, 162, 184},
        {"gunman4.ped", {96, 224, 112, 254}, {320, 156, 336, 186}, 322, 334, 157, 173},
        {"gunman1.ped", {0, 166, 48, 248}, {472, 181, 520, 264}, 480, 512, 182, 232},
        {"gunman2.ped", {104, 0, 136, 56}, {400, 162, 432, 218}, 406, 426, 162, 192},
        {"gunman3.ped", {64, 166, 88, 212}, {368, 156, 392, 202}, 372, 388, 156, 169},
    };
    for (const Place& pl : places) {
        SCOPED_TRACE(std::string(pl.name) + " at " + std::to_string(pl.erase.x1));
        const auto g = load(pl.name);
        ASSERT_TRUE(g);
        EXPECT_LE(g->width, pl.frame.x2 - pl.frame.x1 + 1);
        EXPECT_LE(g->height, pl.frame.y2 - pl.frame.y1 + 1);
        EXPECT_LE(g->width, pl.erase.x2 - pl.erase.x1 + 1);
        EXPECT_LE(g->height, pl.erase.y2 - pl.erase.y1 + 1);
        EXPECT_LE(4 * (g->width / 8) * g->height, 2230);
        const int cx = (pl.hx1 + pl.hx2) / 2, cy = (pl.hy1 + pl.hy2) / 2;
        EXPECT_NE(colour_at(*g, pl.erase.x1, pl.erase.y1, cx, cy), 0) << "the hit box's centre is on the gunman";
    }
}

TEST(Geometry, TheRangesSignsLeaveTheWindowsBesideThemWhole) {
    // The lit windows of the hotel and the bank beside their signs (picture pixels): light and
    // frame bars only, no sign plate over any part of them.
    const auto r = load("fgt1.pex");
    ASSERT_TRUE(r);
    constexpr int kYellow = 6, kOlive = 14;
    const Rect windows[] = {{157, 33, 166, 45}, {361, 37, 370, 49}, {421, 37, 430, 49}};
    for (const Rect& w : windows)
        for (int y = w.y1; y <= w.y2; ++y)
            for (int x = w.x1; x <= w.x2; ++x) {
                const int c = r->at(x, y);
                EXPECT_TRUE(c == kYellow || c == kOlive) << "window at " << w.x1 << "," << w.y1 << ": colour " << c << " at " << x << "," << y;
            }
}

TEST(Geometry, TheRangeCarriesTheGallerysDisplays) {
    const auto r = load("fgt1.pex");
    ASSERT_TRUE(r);
    auto at = [&](int x, int y) { return colour_at(*r, 48, 80, x, y); };
    // The blank patch (504,272-535,295) matches the background of the bullet cells and icons it
    // covers, so that pasting it leaves an empty cell.
    const int blank = at(504, 288);
    for (int y = 272; y <= 295; ++y)
        for (int x = 504; x <= 535; ++x) ASSERT_EQ(at(x, y), blank) << x << "," << y;
    for (int k = 0; k < 15; ++k) {
        int bullet = 0;
        for (int y = 288; y <= 295; ++y)
            for (int x = 144 + 24 * k; x < 168 + 24 * k; ++x) bullet += at(x, y) != blank;
        EXPECT_GT(bullet, 20) << "bullet " << k;
    }
    for (int icon_x : {48, 80, 112}) {
        int drawn = 0;
        for (int y = 272; y <= 295; ++y)
            for (int x = icon_x; x < icon_x + 32; ++x) drawn += at(x, y) != blank;
        EXPECT_GT(drawn, 100) << "magazine icon at " << icon_x;
        // Around the icon the cell is blank, as the patch will leave it.
        EXPECT_EQ(at(icon_x + 31, 272), blank);
    }
    // The damage channel is dark and not red, so the red blocks show.
    for (int x = 145; x <= 494; ++x)
        for (int y = 273; y <= 277; ++y) ASSERT_NE(at(x, y), 2);
}

}  // namespace

// The same, read from the game's own window tables, so that a region moved in the program is
// checked against the pictures too.

namespace {

std::vector<Rect> regions_of(const game::Window& w) {
    std::vector<Rect> out;
    for (int i = 0; i < w.hotspot_count; ++i) {
        const game::Hotspot& h = w.hotspots[i];
        out.push_back({h.x1 & game::kHotspotXMask, h.y1, h.x2, h.y2});
    }
    return out;
}

bool centre_drawn(const Picture& p, int px, int py, const Rect& r) {
    const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    return covers(p, px, py, cx, cy) && colour_at(p, px, py, cx, cy) != 0;
}

TEST(Geometry, TheGamesOwnRegionsLieOverTheirPictures) {
    const auto menu = load("m_menu1.pex");
    const auto calc = load("dentaku.pex");
    const auto layout = load("layout.pex");
    const auto left = load("mar_bun2.pex");
    const auto right = load("anj_bun3.pex");
    ASSERT_TRUE(menu && calc && layout && left && right);

    const auto menu_regions = regions_of(game::main_menu_window);
    ASSERT_EQ(menu_regions.size(), 6u);
    for (const Rect& r : menu_regions) EXPECT_TRUE(centre_drawn(*menu, 128, 54, r)) << r.x1 << "," << r.y1;

    const auto keys = regions_of(game::calculator_window);
    ASSERT_EQ(keys.size(), 13u);
    for (const Rect& r : keys) EXPECT_TRUE(centre_drawn(*calc, 176, 93, r)) << r.x1 << "," << r.y1;

    const auto table = regions_of(game::roulette_table_window);
    ASSERT_EQ(table.size(), 50u);
    // The layout lies on green felt: around each spot's centre there is no bare felt.
    for (std::size_t i = 0; i < 45; ++i) {
        const Rect& s = table[i];
        const int cx = (s.x1 + s.x2) / 2, cy = (s.y1 + s.y2) / 2;
        int felt = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x) felt += colour_at(*layout, 328, 78, x, y) == 4;
        EXPECT_LT(felt, 5) << "spot " << i + 1;
    }
    for (std::size_t i = 45; i < 49; ++i) {
        Rect r = table[i];
        r.y1 = std::max(r.y1, 96 + 8);   // the head region starts above the picture
        EXPECT_TRUE(centre_drawn(*left, 0, 96, r)) << "left bunny band " << i - 44;
    }
    Rect r = table[49];
    EXPECT_TRUE(centre_drawn(*right, 553, 96, r)) << "right bunny";
}

}  // namespace
