// The casino's rules: the bets and their payouts, the consolation rule, the settlement line, the
// calculator's entry, the race's winner, help, commentary and prize.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "casino/casino.h"
#include "casino/windows.h"
#include "casino_fixture.h"
#include "scenario/text_window.h"
#include "screen/text.h"
#include "shell/state/game_state.h"
#include "ui/input.h"

namespace game::testing {

// Checks the casino's rules by calling their functions directly, without running the windows: a
// test fills the shared state in gs, makes the call, then reads the result from the return value,
// from gs or from the screen's text rows. Bets are compared with number sets worked out separately
// here. Draws are steered by planting a value in gs.random_table at the index found here, which
// refreshes the clock and seeds a generator with its second just as the draw does. Because gs
// outlives a single call, loops over cases set their inputs again on every pass.
size_t CasinoTest::next_draw_index() {
    read_time_of_day();
    RandomGenerator generator(gs.time_of_day[2]);
    return static_cast<size_t>(generator.next());
}

namespace {

// A backward search that starts at position 0 can only match there, so this is a prefix test;
// whatever follows on the row is ignored.
bool begins(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Tries the house numbers 0 and 00 as well as 1 to 36, so a bet that wrongly won on one of them
// would show up as an extra member of the set.
std::set<int16_t> covered_by(int16_t bet) {
    std::set<int16_t> numbers;
    for (int16_t n = 0; n <= kDoubleZero; ++n)
        if (bet_wins(bet, n)) numbers.insert(n);
    return numbers;
}

// Starts at 1 because 0 would satisfy simple conditions such as n <= 18 or n % 2 == 0, although no
// outside bet wins on it.
std::set<int16_t> numbers_where(bool (*pred)(int)) {
    std::set<int16_t> numbers;
    for (int16_t n = 1; n <= 36; ++n)
        if (pred(n)) numbers.insert(n);
    return numbers;
}

// A separate list of the 18 red numbers, so that the colour bets are not checked against their own
// data. Within 1 to 36 whatever is missing here is black, 17 for example.
bool red(int n) {
    constexpr int kRed[] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    return std::find(std::begin(kRed), std::end(kRed), n) != std::end(kRed);
}

TEST(Bets, EveryOutsideBetCoversItsNumbersAndPaysItsMultiplier) {
    struct Case {
        size_t spot;  // 1-based, table order
        int16_t number, multiplier;
        bool (*covers)(int);
    };
    const Case kCases[] = {
        {1, 41, 2, [](int n) { return n <= 18; }},
        {2, 46, 2, [](int n) { return n % 2 == 0; }},
        {3, 48, 2, [](int n) { return red(n); }},
        {4, 49, 2, [](int n) { return !red(n); }},
        {5, 47, 2, [](int n) { return n % 2 == 1; }},
        {6, 42, 2, [](int n) { return n >= 19; }},
        {7, 43, 3, [](int n) { return n <= 12; }},
        {8, 44, 3, [](int n) { return n >= 13 && n <= 24; }},
        {9, 45, 3, [](int n) { return n >= 25; }},
    };
    for (const Case& c : kCases) {
        const BetSpot& s = kBetSpots[c.spot - 1];
        EXPECT_EQ(s.number, c.number) << "spot " << c.spot;
        EXPECT_EQ(s.multiplier, c.multiplier) << "spot " << c.spot;
        const auto want = numbers_where(c.covers);
        EXPECT_EQ(covered_by(c.number), want) << "bet " << c.number << ": 0 and 00 win nothing";
        // Multiplier times numbers covered is 36 for every outside bet: 2 * 18 or 3 * 12. This
        // also catches a mistake in the conditions above.
        EXPECT_EQ(want.size(), c.multiplier == 2 ? 18u : 12u);
        // The drawn number passed in is 0, which loses, so a win here can only come from the
        // number put in its place.
        EXPECT_TRUE(bet_wins(c.number, consolation_number(c.number, 0))) << "the consolation number wins its bet";
    }
}

TEST(Bets, NumbersPayThirtySixAndChipsSitOnTheirGridCells) {
    for (int16_t n = 1; n <= 36; ++n) {
        // The nine outside bets take indexes 0 to 8, so number 1 is at index 9 and number 36 at
        // index 44.
        const BetSpot& s = kBetSpots[static_cast<size_t>(8 + n)];
        EXPECT_EQ(s.number, n);
        EXPECT_EQ(s.multiplier, 36);
        EXPECT_EQ(covered_by(n), std::set<int16_t>{n});
        EXPECT_EQ(consolation_number(n, 0), n);
        // The grid has three numbers to a row. For 5 the column is 5 % 3 - 1 = 1 and the row (5 -
        // 1) / 3 = 1, giving a chip at 470, 99; multiples of 3 go to the last column.
        const int column = n % 3 == 0 ? 2 : n % 3 - 1;
        EXPECT_EQ(s.chip_x, 416 + 54 * column);
        EXPECT_EQ(s.chip_y, 81 + 18 * ((n - 1) / 3));
    }
    EXPECT_TRUE(covered_by(kNoBet).empty()) << "the raid's bet never wins";
    // Without a bet there is no winning number to substitute, so the drawn number comes back
    // unchanged.
    EXPECT_EQ(consolation_number(kNoBet, 21), 21);
}

// A spot and its clickable region are paired only by their index, so reordering one table without
// the other would make a click place a different bet.
TEST(Bets, TheSpotsAreTheTableWindowsFirstRegions) {
    ASSERT_EQ(roulette_table_window.hotspot_count, 50);
    for (size_t i = 0; i < kBetSpots.size(); ++i) {
        const Hotspot& h = roulette_table_window.hotspots[i];
        const BetSpot& s = kBetSpots[i];
        // Only the low 12 bits of x1 are compared as the coordinate; the upper four are masked off
        // before the check.
        EXPECT_EQ(h.x1 & 0x0FFF, s.x1) << i;
        EXPECT_EQ(h.y1, s.y1) << i;
        EXPECT_EQ(h.x2, s.x2) << i;
        EXPECT_EQ(h.y2, s.y2) << i;
    }
}

// --- Draws and the consolation rule -------------------------------------------------------------

class Draws : public CasinoTest {};

// The count goes up by one first and must then be strictly above the threshold. When it is, the
// consolation number replaces the drawn one and the count returns to 0; otherwise the raised count
// stays.
TEST_F(Draws, ConsolationCountsSpinsAgainstTheDrawnThreshold) {
    struct Case {
        uint16_t count_before;
        int16_t drawn, bet, left, right;
        int16_t want;
        uint16_t count_after;
    };
    constexpr Case kCases[] = {
        {4, 3, 44, 0, 0, 13, 0},   // t = 4: the count becomes 5 > 4, the consolation number replaces 3
        {4, 2, 7, 3, 3, 7, 0},     // both counters at 3 still allow it; a number bet gets itself
        {3, 3, 44, 0, 0, 3, 4},    // 4 is not above 4
        {12, 37, 48, 0, 0, 37, 13},  // 00 drawn: t = 13, 13 is not above it
        {13, 37, 48, 0, 0, 9, 0},
        {4, 0, 41, 4, 0, 0, 4},    // after a raid on the left the rule is off, nothing counted
        {4, 0, 41, 0, 4, 0, 4},
        {0, 17, 47, 0, 0, 17, 1},  // a natural win does not reset the count
    };
    for (const Case& c : kCases) {
        gs.consolation_count = c.count_before;
        gs.roulette_number = c.bet;
        gs.left_bunny_clicks = c.left;
        gs.right_bunny_clicks = c.right;
        // Done anew right before each call: the index follows the clock's second, and a draw
        // rewrites and rotates the table, so a value planted for an earlier pass would no longer
        // be in place.
        gs.random_table[next_draw_index()] = c.drawn;
        EXPECT_EQ(pick_winning_number(), c.want) << c.count_before << "/" << c.drawn;
        EXPECT_EQ(gs.consolation_count, c.count_after) << c.count_before << "/" << c.drawn;
    }
}

// --- Settlement -----------------------------------------------------------------------------------

class Settlement : public CasinoTest {};

// The payout is the whole stake times the multiplier, 10 * 2 = 20, added to the 90 left after the
// stake was taken. The player therefore ends 10 ahead, at 110.
TEST_F(Settlement, SeventeenShowsItsFourPropertiesInOrderAndPaysTheOddBet) {
    gs.roulette_number = 47;  // odd
    gs.bet_multiplier = 2;
    gs.entered_amount = 10;
    gs.money = 90;  // the stake is already taken
    settle_roulette(17);
    EXPECT_EQ(row(20), "  17  黒 奇数 前半 中段 が当たりです！");
    EXPECT_PRED2(begins, row(23), "  儲けは 20 万円です");
    EXPECT_PRED2(begins, row(24), "  所持金は 110 万円です");
    EXPECT_EQ(gs.money, 110);
    EXPECT_EQ(player_.pages.size(), 1u) << "one prompt after the settlement";
}

// The stake left the money before the settlement, so a loss has nothing more to subtract and 90
// stays 90.
TEST_F(Settlement, ALosingBetShowsEntry32AndPaysNothing) {
    gs.roulette_number = 48;  // red; 17 is black
    gs.bet_multiplier = 2;
    gs.entered_amount = 10;
    gs.money = 90;
    settle_roulette(17);
    EXPECT_PRED2(begins, row(22), "  S32");
    EXPECT_PRED2(begins, row(24), "  所持金は 90 万円です");
    EXPECT_EQ(gs.money, 90);
}

TEST_F(Settlement, TheHouseNumbersLoseEveryBet) {
    struct Case {
        int16_t n;
        const char* line;
    };
    const Case kCases[] = {{0, "  0 ディーラーの目です！"}, {kDoubleZero, "  00 ディーラーの目です！"}};
    for (const Case& c : kCases) {
        // Zero is the risky number for the low, even, black and first-dozen bets, whose plain
        // conditions it would meet; it must be excluded explicitly.
        for (int bet : {41, 46, 47, 48, 49, 43}) {
            gs.roulette_number = static_cast<int16_t>(bet);
            gs.bet_multiplier = 2;
            gs.entered_amount = 10;
            gs.money = 90;
            settle_roulette(c.n);
            EXPECT_EQ(row(20), c.line) << bet;
            EXPECT_EQ(gs.money, 90) << bet;
            EXPECT_PRED2(begins, row(24), "  所持金は 90 万円です");
        }
    }
}

// The prize is 3 * 36 = 108 and includes the stake, so 97 becomes 205.
TEST_F(Settlement, AStraightBetOn36PaysThirtySixTimes) {
    gs.roulette_number = 36;
    gs.bet_multiplier = 36;
    gs.entered_amount = 3;
    gs.money = 97;
    settle_roulette(36);
    EXPECT_EQ(row(20), "  36  赤 偶数 後半 下段 が当たりです！");
    EXPECT_EQ(gs.money, 97 + 108);
}

// --- Calculator -----------------------------------------------------------------------------------

class Calculator : public CasinoTest {
protected:
    // Keys: digits, 'd' delete, 'e' enter.
    void press(const std::string& keys) {
        // No window loop runs here, so the calculator is made the current window by hand, and a
        // result left by an earlier case is cleared.
        gs.current_window = &calculator_window;
        calculator_window.result = 0;
        for (char k : keys) {
            if (k == 'd') {
                delete_digit();
            } else if (k == 'e') {
                confirm_entry();
            } else {
                type_digit(static_cast<int16_t>(k - '0'));
            }
        }
    }
    // The padding keeps substr from throwing when the row's text ends before column 32. Byte
    // offsets equal columns only while the row holds plain ASCII up to there.
    std::string display() const { return (row(kEntryRow) + std::string(40, ' ')).substr(32, 5); }
};

// The amount is checked after every digit, not just on enter. With 100 in hand and mode 2, "101"
// passes as 1 and as 10, then 101 exceeds the money and the whole entry is wiped, amount included.
// Limits are inclusive: 10 is accepted in mode 0, and 3 with 3 left in mode 1.
TEST_F(Calculator, EntriesAgainstLimitsAndMoney) {
    struct Case {
        int16_t mode, money;
        const char* keys;
        int16_t amount;       // entered_amount afterwards
        const char* text;     // entry_text afterwards
        const char* display;  // columns 32-36 of row 11
        int16_t message;      // text_entry: the last message, 0 for none
        int16_t confirmed;
    };
    const Case kCases[] = {
        {0, 100, "10", 10, "10", "   10", 0, 0},
        {0, 100, "10e", 10, "10", "   10", 0, 1},
        {0, 100, "11", 0, "", "     ", 2, 0},
        {0, 100, "11e", 0, "", "     ", 2, 0},  // enter on the wiped entry does nothing
        {0, 100, "0", 0, "", "     ", 22, 0},
        {1, 100, "0", 0, "", "     ", 33, 0},
        {1, 100, "6", 0, "", "     ", 2, 0},
        {1, 3, "4", 0, "", "     ", 24, 0},   // with 3 left, horses 4 and 5 cannot be chosen
        {1, 3, "3e", 3, "3", "    3", 0, 1},
        {0, 7, "9", 0, "", "     ", 24, 0},
        {2, 100, "99", 99, "99", "   99", 0, 0},  // no limit but the money
        {2, 100, "101", 0, "", "     ", 24, 0},
        {0, 100, "7de", 0, "", "     ", 0, 0},    // entering 7, deleting it: enter does nothing
        {2, 100, "12d", 12, "1", "    1", 0, 0},  // delete leaves the amount; enter computes afresh
        {2, 100, "12de", 1, "1", "    1", 0, 1},
        {2, 100, "5dddd", 0, "", "     ", 0, 0},
        {2, 100, "d", 0, "", "     ", 0, 0},
        {2, 100, "dd5", 5, "5", "    5", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.keys);
        gs.entry_limit_mode = c.mode;
        gs.money = c.money;
        gs.text_entry = 0;
        gs.amount_confirmed = 0;
        set_text_attr(7);
        // The typed text and the cursor columns live in gs and would otherwise carry over from the
        // previous row of the table.
        clear_entry();
        press(c.keys);
        EXPECT_EQ(gs.entered_amount, c.amount);
        EXPECT_STREQ(gs.entry_text.data(), c.text);
        EXPECT_EQ(display(), c.display);
        EXPECT_EQ(gs.text_entry, c.message);
        EXPECT_EQ(gs.amount_confirmed, c.confirmed);
        // Row 22 is read only when a message is due, since a message from an earlier case may
        // still be on the screen.
        if (c.message != 0) {
            EXPECT_PRED2(begins, row(22), "  S" + std::to_string(c.message));
        }
    }
}

TEST_F(Calculator, DeletesWalkTheCursorLeftAndTheFourthEmptiesTheEntry) {
    gs.entry_limit_mode = 2;
    clear_entry();
    press("12");
    EXPECT_EQ(gs.entry_free_column, 34);
    EXPECT_EQ(gs.entry_cursor_column, 36);
    press("d");
    EXPECT_EQ(gs.entry_cursor_column, 35);
    EXPECT_EQ(gs.entry_free_column, 35);
    // The second of these deletes removes the last digit; the third finds no digit but still moves
    // the cursor, from 34 to 33.
    press("dd");
    EXPECT_EQ(gs.entry_cursor_column, 33);
    EXPECT_STREQ(gs.entry_text.data(), "");
    press("d");
    EXPECT_EQ(gs.entry_cursor_column, 36) << "below 33: the entry is cleared";
    EXPECT_EQ(gs.entry_free_column, 36);
}

// --- Horse race -----------------------------------------------------------------------------------

TEST(Race, TheLowestNumberPastColumn54Wins) {
    struct Case {
        std::array<int16_t, 5> columns;
        // Counted from 0, with -1 while no horse has passed column 54. Column 54 itself is not
        // enough.
        int16_t winner;
    };
    constexpr Case kCases[] = {
        {{54, 54, 54, 54, 54}, -1},
        {{2, 2, 2, 2, 2}, -1},
        {{55, 2, 2, 2, 2}, 0},
        {{10, 57, 20, 66, 3}, 1},  // two past 54 in one turn: the lower number, not the larger column
        {{50, 50, 50, 60, 64}, 3},
    };
    for (const Case& c : kCases) {
        gs.horse_columns = c.columns;
        EXPECT_EQ(race_winner(), c.winner);
    }
}

TEST(Race, CommentaryPerCourseIsHeldAtItsLastEntry) {
    struct Case {
        int16_t course, turn, entry;
    };
    // The entry is the course's first one plus the turn, up to a last entry: course 2 starts at
    // 44, so turn 9 would give 53 and is held at 51.
    constexpr Case kCases[] = {
        {1, 0, 34}, {1, 6, 40}, {1, 7, 41}, {1, 12, 41}, {2, 0, 44}, {2, 9, 51},
        {3, 12, 64}, {3, 13, 64}, {4, 0, 88}, {4, 10, 98}, {4, 11, 98},
    };
    for (const Case& c : kCases) EXPECT_EQ(commentary_entry(c.course, c.turn), c.entry) << c.course << "/" << c.turn;
}

TEST(Race, ThePrizeIsTheStakeTimesTheOdds) {
    gs.horse_odds = {1, 10, 4, 2, 7};
    gs.bet_amount = 8;
    struct Case {
        // The chosen horse counts from 1 and the winner from 0, so chosen 2 matches winner 1 and
        // pays 8 * 10 = 80. Chosen 3 with winner 1 is a loss.
        int16_t chosen, winner, prize;
    };
    constexpr Case kCases[] = {{1, 0, 8}, {2, 1, 80}, {5, 4, 56}, {3, 1, 0}};
    for (const Case& c : kCases) {
        gs.chosen_horse = c.chosen;
        gs.money = 92;
        gs.races_lost = 4;
        EXPECT_EQ(race_prize(c.winner), c.prize);
        EXPECT_EQ(gs.money, 92 + c.prize);
        EXPECT_EQ(gs.races_lost, c.prize != 0 ? 0u : 4u) << "a win ends the losing run";
    }
}

class Help : public CasinoTest {};

TEST_F(Help, AfterThreeLostRacesThePlayersHorseGetsFiveColumns) {
    const auto table = gs.random_table;
    // Plays one turn from the start line with the same table each time. Draws change the table, so
    // without restoring it two runs would differ by their random numbers and not only by the count
    // of lost races.
    const auto advance = [&](uint16_t lost) {
        gs.random_table = table;
        gs.horse_columns.fill(kStartColumn);
        gs.races_lost = lost;
        advance_horses();
        return gs.horse_columns;
    };
    for (int16_t chosen = 1; chosen <= 5; ++chosen) {
        gs.chosen_horse = chosen;
        // Two lost races are one short of the help, which makes this the baseline for the
        // comparison below.
        const auto plain = advance(2);
        for (int16_t column : plain) {
            EXPECT_GE(column, 2);
            EXPECT_LE(column, 12);
        }
        const auto helped = advance(3);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(helped[i], plain[i] + (i + 1 == static_cast<size_t>(chosen) ? 5 : 0)) << chosen << " " << i;
        // The help is a flat five columns and does not grow as the losing run gets longer.
        EXPECT_EQ(advance(7), helped);
    }
}

}  // namespace
}  // namespace game::testing
