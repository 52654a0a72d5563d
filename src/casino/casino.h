// The casino: one purse shared by the roulette and the horse race, the stake and play-on
// questions around each spin or race, the roulette hall with its two bunny girls and the raid,
// the roulette itself, the horse race and the calculator on which amounts are typed.
#pragma once

#include <array>
#include <cstdint>

#include "casino/random.h"

namespace game {

// Exit code of a window left with Escape: the exit-key result 0x500 | ESC.
inline constexpr uint16_t kEscapeExit = 0x051B;
inline constexpr int16_t kMoneyRow = 24;
inline constexpr int16_t kStartMoney = 100;
inline constexpr int16_t kMoneyCap = 999;  // above this the purse is set back to 100

// --- Money and the hall ---------------------------------------------------------------------
void show_money(int16_t row);
void stake_bet();
void ask_continue();
void check_broke();
void check_money_cap();
void run_casino_hall();
void run_raid();

// Region handlers: the main menu's horse race; the roulette table's bet spot in table order
// (1-45), the left bunny's bands (1-4) and the right bunny; the calculator's digit, enter and
// delete keys.
void run_horse_race();
void place_bet(int16_t spot);
void left_bunny_region(int16_t band);
void right_bunny_region();
void type_digit(int16_t digit);
void confirm_entry();
void delete_digit();

// --- Roulette --------------------------------------------------------------------------------
inline constexpr int16_t kDoubleZero = 37;    // 00
inline constexpr int16_t kNoBet = 100;        // the raid's bet, which no number wins

struct BetSpot {
    int16_t x1, y1, x2, y2;   // click rectangle, inclusive
    int16_t number;           // roulette_number: 1-36, or 41-49 for an outside bet
    int16_t multiplier;
    int16_t chip_x, chip_y;   // outside bets only; a number's chip goes on its grid cell
};
// The 45 spots in the table window's order: nine outside bets, then numbers 1 to 36.
extern const std::array<BetSpot, 45> kBetSpots;

// Whether roulette_number `bet` wins when `n` (0-37) comes up.
bool bet_wins(int16_t bet, int16_t n);
// The number the consolation rule hands out for `bet`: one that wins it.
int16_t consolation_number(int16_t bet, int16_t drawn);
// The pixel position of "ball.ped" resting in pocket n (0-37).
struct BallPosition {
    int16_t x, y;
};
extern const std::array<BallPosition, 38> kBallPositions;

int16_t pick_winning_number();
void spin_wheel();
void settle_roulette(int16_t n);

// --- Horse race -------------------------------------------------------------------------------
inline constexpr int16_t kHorses = 5;
inline constexpr int16_t kStartColumn = 2;
inline constexpr int16_t kFinishColumn = 54;  // a horse wins once its column is greater
inline constexpr int16_t kHelpColumns = 5;
inline constexpr uint16_t kHelpAfterLosses = 3;

void draw_horses(int16_t first);
void clear_race_area();
// Moves every horse by its draw (and the player's horse by the help), as one racing turn does.
void advance_horses();
// The winner: the first horse, counted from 0, whose column is past the finish; -1 for none.
int16_t race_winner();
// The commentary entry of a course (1-4) at a turn.
int16_t commentary_entry(int16_t course, int16_t turn);
// Pays the player's bet when horse w (counted from 0) has won; returns the prize, 0 if lost.
int16_t race_prize(int16_t w);

// --- Calculator -------------------------------------------------------------------------------
inline constexpr int16_t kEntryRow = 11;
inline constexpr int16_t kEntryLastColumn = 36;
inline constexpr int16_t kCalculatorX = 176, kCalculatorY = 93;

void run_calculator(int16_t x, int16_t y);
void clear_entry();
void validate_entry();
void refuse_entry();

}  // namespace game
