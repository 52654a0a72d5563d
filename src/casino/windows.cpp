/*
 * Builds the two casino windows from constant tables that pair click rectangles with argument-free
 * handlers. Small templates bake a number into such a handler, so a click on a digit key ends in
 * type_digit() and one on a bet spot or left bunny band in place_bet() or left_bunny_region(),
 * with the value fixed at compile time. The tables have their lengths checked by the compiler and
 * are then handed to window().
 */
#include "casino/windows.h"

#include <array>

#include "casino/casino.h"
#include "ui/window_table.h"

namespace game {

namespace {

// Argument-free handlers for the regions whose owner takes a number.
template <int16_t N> void digit_key() { type_digit(N); }
// A handler takes no argument, so each spot gets its own instantiation: bet_spot<26> is a function
// that calls place_bet(26). Spots 1 to 9 are the outside bets and the number n sits at spot n + 9,
// so 17 is spot 26 and 36 is spot 45.
template <int16_t N> void bet_spot() { place_bet(N); }
// Bands 1 to 4 run down the left edge of the screen; the area on the right needs no number, so its
// handler goes into the table as it is.
template <int16_t N> void left_bunny_band() { left_bunny_region(N); }

// The calculator's last region takes the click and does nothing with it.
void ignore_click() {}

// --- Calculator: the keys of the calculator picture drawn at 176,93.
constexpr std::array kCalculatorRegions = {
    region(175, 90, 201, 115, digit_key<1>),   region(200, 90, 224, 114, digit_key<2>),
    region(225, 92, 255, 117, digit_key<3>),   region(172, 118, 202, 139, digit_key<4>),
    region(204, 116, 226, 139, digit_key<5>),  region(224, 117, 255, 139, digit_key<6>),
    region(172, 140, 200, 166, digit_key<7>),  region(200, 140, 228, 170, digit_key<8>),
    region(225, 139, 251, 163, digit_key<9>),  region(249, 139, 277, 169, digit_key<0>),
    region(278, 134, 319, 169, confirm_entry), region(270, 90, 315, 127, delete_digit),
    region(333, 94, 450, 152, ignore_click),
};

// --- Roulette table: the 45 bet spots in order, then the five bunny regions.
constexpr std::array kRouletteRegions = {
    // outside bets: halves, even, red, black, odd, dozens
    region(327, 79, 356, 112, bet_spot<1>),   region(328, 113, 358, 144, bet_spot<2>),
    region(330, 146, 358, 178, bet_spot<3>),  region(330, 181, 359, 220, bet_spot<4>),
    region(329, 222, 357, 256, bet_spot<5>),  region(329, 258, 357, 297, bet_spot<6>),
    region(359, 80, 390, 146, bet_spot<7>),   region(358, 145, 391, 219, bet_spot<8>),
    region(358, 220, 390, 295, bet_spot<9>),
    // the numbers 1-36
    region(390, 81, 443, 93, bet_spot<10>),   region(445, 80, 499, 95, bet_spot<11>),
    region(502, 77, 550, 93, bet_spot<12>),   region(389, 94, 443, 109, bet_spot<13>),
    region(443, 94, 499, 110, bet_spot<14>),  region(502, 94, 551, 112, bet_spot<15>),
    region(390, 113, 445, 129, bet_spot<16>), region(444, 112, 499, 127, bet_spot<17>),
    region(503, 113, 550, 128, bet_spot<18>), region(393, 129, 442, 145, bet_spot<19>),
    region(443, 129, 500, 145, bet_spot<20>), region(501, 129, 548, 143, bet_spot<21>),
    region(390, 147, 446, 164, bet_spot<22>), region(445, 147, 501, 164, bet_spot<23>),
    region(500, 147, 550, 163, bet_spot<24>), region(391, 165, 444, 183, bet_spot<25>),
    region(443, 165, 502, 183, bet_spot<26>), region(501, 165, 550, 183, bet_spot<27>),
    region(391, 183, 444, 199, bet_spot<28>), region(444, 184, 498, 199, bet_spot<29>),
    region(500, 184, 552, 198, bet_spot<30>), region(389, 200, 444, 220, bet_spot<31>),
    region(445, 200, 500, 219, bet_spot<32>), region(501, 200, 549, 220, bet_spot<33>),
    region(391, 221, 442, 240, bet_spot<34>), region(444, 219, 501, 238, bet_spot<35>),
    region(500, 220, 550, 239, bet_spot<36>), region(391, 240, 445, 257, bet_spot<37>),
    region(444, 241, 502, 259, bet_spot<38>), region(499, 239, 552, 258, bet_spot<39>),
    region(390, 257, 442, 276, bet_spot<40>), region(445, 258, 499, 277, bet_spot<41>),
    region(501, 258, 549, 277, bet_spot<42>), region(392, 276, 444, 295, bet_spot<43>),
    region(445, 277, 499, 295, bet_spot<44>), region(501, 277, 549, 294, bet_spot<45>),
    // the bunnies
    region(0, 86, 83, 119, left_bunny_band<1>),  region(0, 120, 86, 162, left_bunny_band<2>),
    region(0, 173, 91, 207, left_bunny_band<3>), region(0, 223, 98, 268, left_bunny_band<4>),
    region(551, 87, 639, 296, right_bunny_region),
};
// 45 spots and 5 bunny regions. The array takes its length from its initialisers, so a line lost
// or doubled in an edit would otherwise compile unnoticed.
static_assert(kRouletteRegions.size() == 50);
// Ten digits, confirm, delete and the ignored area.
static_assert(kCalculatorRegions.size() == 13);

}  // namespace

// Defined outside the unnamed namespace because the header declares both windows extern; the
// handlers and tables stay local to this source.
Window calculator_window = window(36, 6, insets(0, 0, 1, 1), kEscapeOnly, 0, nullptr, kCalculatorRegions);
Window roulette_table_window = window(80, 25, insets(0, 0, 1, 1), kEscapeOnly, 0, nullptr, kRouletteRegions);

}  // namespace game
