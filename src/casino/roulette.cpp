// The roulette: the layout's 45 bets, the winning number with its consolation rule, the wheel's
// animation and the settlement.
#include <algorithm>
#include <array>

#include "casino/casino.h"
#include "machine/sjis.h"
#include "picture/picture.h"
#include "scenario/text_window.h"
#include "screen/graphics.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"
#include "ui/window.h"

namespace game {

namespace {

constexpr int16_t kYellow = 6;
constexpr int16_t kNumberMultiplier = 36;
constexpr int16_t kFirstOutsideBet = 41, kLastOutsideBet = 49;


constexpr std::array<int16_t, 18> kRed = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

constexpr bool is_red(int16_t n) { return std::find(kRed.begin(), kRed.end(), n) != kRed.end(); }
constexpr bool is_house(int16_t n) { return n == 0 || n == kDoubleZero; }

// A number's spot on the grid: row (n - 1) div 3, column by n mod 3.
struct GridSpot {
    int16_t x1, y1, x2, y2;
};
constexpr std::array<GridSpot, 36> kNumberSpots = {{
    {390, 81, 443, 93},   {445, 80, 499, 95},   {502, 77, 550, 93},
    {389, 94, 443, 109},  {443, 94, 499, 110},  {502, 94, 551, 112},
    {390, 113, 445, 129}, {444, 112, 499, 127}, {503, 113, 550, 128},
    {393, 129, 442, 145}, {443, 129, 500, 145}, {501, 129, 548, 143},
    {390, 147, 446, 164}, {445, 147, 501, 164}, {500, 147, 550, 163},
    {391, 165, 444, 183}, {443, 165, 502, 183}, {501, 165, 550, 183},
    {391, 183, 444, 199}, {444, 184, 498, 199}, {500, 184, 552, 198},
    {389, 200, 444, 220}, {445, 200, 500, 219}, {501, 200, 549, 220},
    {391, 221, 442, 240}, {444, 219, 501, 238}, {500, 220, 550, 239},
    {391, 240, 445, 257}, {444, 241, 502, 259}, {499, 239, 552, 258},
    {390, 257, 442, 276}, {445, 258, 499, 277}, {501, 258, 549, 277},
    {392, 276, 444, 295}, {445, 277, 499, 295}, {501, 277, 549, 294},
}};

constexpr std::array<BetSpot, 45> make_spots() {
    std::array<BetSpot, 45> spots = {{
        {327, 79, 356, 112, 41, 2, 332, 89},
        {328, 113, 358, 144, 46, 2, 332, 124},
        {330, 146, 358, 178, 48, 2, 332, 161},
        {330, 181, 359, 220, 49, 2, 332, 198},
        {329, 222, 357, 256, 47, 2, 332, 235},
        {329, 258, 357, 297, 42, 2, 332, 269},
        {359, 80, 390, 146, 43, 3, 363, 107},
        {358, 145, 391, 219, 44, 3, 363, 180},
        {358, 220, 390, 295, 45, 3, 363, 250},
    }};
    for (int16_t n = 1; n <= 36; ++n) {
        const GridSpot& g = kNumberSpots[static_cast<size_t>(n - 1)];
        const auto column = static_cast<int16_t>(n % 3 == 0 ? 2 : n % 3 - 1);
        spots[static_cast<size_t>(8 + n)] = {g.x1, g.y1, g.x2, g.y2, n, kNumberMultiplier,
                                             static_cast<int16_t>(416 + 54 * column),
                                             static_cast<int16_t>(81 + 18 * ((n - 1) / 3))};
    }
    return spots;
}

// The eleven frames of one lap: which wheel image, and where the ball is.
struct Frame {
    bool second_wheel;
    int16_t ball_x, ball_y;
};
constexpr std::array<Frame, 11> kLap = {{
    {true, 144, 140},  {false, 128, 171}, {true, 136, 202}, {false, 152, 224},
    {true, 184, 240},  {false, 216, 232}, {true, 240, 216}, {false, 256, 192},
    {true, 256, 160},  {false, 240, 136}, {true, 216, 121},
}};
constexpr int16_t kLaps = 6;

// "ball.ped" drawn over what is there.
void show_ball_at(int16_t x, int16_t y) {
    set_raw_defaults();
    gs.picture_transparent = 1;
    show_picture_at(x, y, "ball.ped");
}

void show_first_wheel() { copy_page_rect(1, 96, 88, 304, 282, 0, 96, 88, kAllPlanes); }
void show_second_wheel() { copy_page_rect(1, 328, 88, 543, 282, 0, 96, 88, kAllPlanes); }

// The property words, in the order the settlement line shows them.
constexpr const char* kRedWord = pc98::sjis<" 赤 ">;
constexpr const char* kBlackWord = pc98::sjis<" 黒 ">;
constexpr const char* kEvenWord = pc98::sjis<"偶数 ">;
constexpr const char* kOddWord = pc98::sjis<"奇数 ">;
constexpr const char* kFirstHalfWord = pc98::sjis<"前半 ">;
constexpr const char* kSecondHalfWord = pc98::sjis<"後半 ">;
constexpr const char* kUpperWord = pc98::sjis<"上段 ">;
constexpr const char* kMiddleWord = pc98::sjis<"中段 ">;
constexpr const char* kLowerWord = pc98::sjis<"下段 ">;
constexpr const char* kWinnerWord = pc98::sjis<"が当たりです！">;
constexpr const char* kDealerWord = pc98::sjis<" ディーラーの目です！">;
constexpr const char* kWinningsFormat = pc98::sjis<"儲けは %d 万円です">;

// The properties of a number, as the settlement sets them.
struct Properties {
    bool zero, red, black, even, odd, first_half, second_half, upper, middle, lower;
};

constexpr Properties properties_of(int16_t n) {
    Properties p{};
    if (is_house(n)) {
        p.zero = true;
        return p;
    }
    p.red = is_red(n);
    p.black = !p.red;
    p.even = n % 2 == 0;
    p.odd = !p.even;
    p.first_half = n <= 18;
    p.second_half = !p.first_half;
    p.upper = n <= 12;
    p.middle = n >= 13 && n <= 24;
    p.lower = n >= 25;
    return p;
}

}  // namespace

const std::array<BetSpot, 45> kBetSpots = make_spots();

const std::array<BallPosition, 38> kBallPositions = {{
    {192, 238}, {204, 119}, {183, 236}, {240, 137}, {146, 218}, {256, 174}, {131, 183}, {245, 211},
    {142, 145}, {215, 232}, {174, 121}, {240, 218}, {147, 138}, {214, 122}, {173, 233}, {248, 144},
    {139, 211}, {256, 183}, {132, 173}, {136, 153}, {251, 202}, {132, 194}, {253, 165}, {153, 224},
    {233, 131}, {164, 124}, {224, 230}, {183, 120}, {204, 238}, {155, 130}, {232, 225}, {133, 164},
    {256, 194}, {136, 203}, {250, 156}, {163, 229}, {224, 125}, {193, 120},
}};

bool bet_wins(int16_t bet, int16_t n) {
    if (bet < 40) return bet == n;
    const Properties p = properties_of(n);
    switch (bet) {
        case 41: return p.first_half;
        case 42: return p.second_half;
        case 43: return p.upper;
        case 44: return p.middle;
        case 45: return p.lower;
        case 46: return p.even;
        case 47: return p.odd;
        case 48: return p.red;
        case 49: return p.black;
        default: return false;  // the raid's 100
    }
}

int16_t consolation_number(int16_t bet, int16_t drawn) {
    switch (bet) {
        case 41: return 6;
        case 42: return 31;
        case 43: return 5;
        case 44: return 13;
        case 45: return 27;
        case 46: return 24;
        case 47: return 17;
        case 48: return 9;
        case 49: return 33;
        default:
            if (bet >= 1 && bet <= 36) return bet;
            // Bounded: a bet that is no spot (the raid's 100) keeps the number drawn, so the
            // ball table is never read outside its 38 pockets.
            return drawn;
    }
}

void place_bet(int16_t spot) {
    // Bounded: the table's regions pass 1-45; another value takes the nearest spot.
    const BetSpot& s = kBetSpots[static_cast<size_t>(std::clamp<int16_t>(spot, 1, 45) - 1)];
    gs.roulette_number = s.number;
    gs.bet_multiplier = s.multiplier;
    if (s.number >= kFirstOutsideBet && s.number <= kLastOutsideBet) {
        gs.picture_x = s.chip_x;
        gs.picture_y = s.chip_y;
        show_chip();
    } else {
        show_chip_on_number();
    }
    close_window();
}

int16_t pick_winning_number() {
    int16_t n = draw_random(kDoubleZero);
    if (gs.left_bunny_clicks <= 3 && gs.right_bunny_clicks <= 3) {
        const int16_t threshold = static_cast<int16_t>(n / 4 + 4);
        ++gs.consolation_count;
        if (gs.consolation_count > static_cast<uint16_t>(threshold)) {
            n = consolation_number(gs.roulette_number, n);
            gs.consolation_count = 0;
        }
    }
    return n;
}

void spin_wheel() {
    copy_page_rect(1, 96, 78, 320, 296, 0, 96, 78, kAllPlanes);  // the wheel without its ball
    show_ball_at(240, 136);
    // The ball sprite goes to page 1's top-left corner and is erased from the wheel.
    copy_page_rect(0, 240, 136, 256, 152, 1, 0, 0, kAllPlanes);
    copy_page_rect(1, 240, 136, 256, 152, 0, 240, 136, kAllPlanes);

    // The second wheel image is drawn out of sight on page 1.
    graphics_screen(3, 0, 1, 1);
    set_packed_defaults();
    show_picture_at(328, 88, "wheel2.pex");
    graphics_screen(3, 0, 0, 1);

    for (int16_t lap = 1; lap <= kLaps; ++lap) {
        for (const Frame& f : kLap) {
            if (f.second_wheel) {
                show_second_wheel();
            } else {
                show_first_wheel();
            }
            copy_page_rect(1, 0, 0, 16, 16, 0, f.ball_x, f.ball_y, kAllPlanes);
            wait_ticks(static_cast<uint16_t>(lap));  // the ball slows down lap by lap
        }
    }
    show_first_wheel();

    set_packed_defaults();
    show_picture_at(328, 78, "layout.pex");  // the layout drawn again, without the chip
    copy_page_rect(0, 96, 78, 552, 296, 1, 96, 78, kAllPlanes);
    gs.picture_x = gs.chip_x;
    gs.picture_y = gs.chip_y;
    if (gs.left_bunny_clicks < 4 && gs.right_bunny_clicks < 4) show_chip();  // after a raid it stays away
}

void settle_roulette(int16_t n) {
    const Properties p = properties_of(n);
    // Bounded: a number outside 0-37 rests the ball in the nearest pocket of the table.
    const BallPosition& ball = kBallPositions[static_cast<size_t>(std::clamp<int16_t>(n, 0, kDoubleZero))];
    show_ball_at(ball.x, ball.y);

    set_text_attr(kYellow);
    text_clear_rect(0, 20, 79, 20);
    if (p.zero) {
        text_printf_at(2, 20, n == kDoubleZero ? "00" : "0");
        text_printf("%s", kDealerWord);
        set_text_attr(kYellow);
        show_money(kMoneyRow);
        page_prompt();
        return;  // every bet loses; the stake was taken before the spin
    }
    text_printf_at(2, 20, "%d ", n);
    text_printf("%s", p.red ? kRedWord : kBlackWord);
    text_printf("%s", p.even ? kEvenWord : kOddWord);
    text_printf("%s", p.first_half ? kFirstHalfWord : kSecondHalfWord);
    text_printf("%s", p.upper ? kUpperWord : p.middle ? kMiddleWord : kLowerWord);
    text_printf("%s", kWinnerWord);

    const int16_t payout =
        bet_wins(gs.roulette_number, n) ? static_cast<int16_t>(gs.entered_amount * gs.bet_multiplier) : int16_t{0};
    set_text_attr(kYellow);
    if (payout != 0) {
        text_printf_at(2, 23, kWinningsFormat, payout);
        gs.money = static_cast<int16_t>(gs.money + payout);
    } else {
        show_entry(show_same_low, 32);
    }
    show_money(kMoneyRow);
    page_prompt();
}

}  // namespace game
