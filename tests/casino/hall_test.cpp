// The hall, the race and the calculator driven through their windows by clicks and keys, from
// the main menu and back.
#include <gtest/gtest.h>

#include "casino/casino.h"
#include "casino/windows.h"
#include "casino_fixture.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "shell/windows.h"
#include "ui/window.h"

namespace game::testing {
namespace {

constexpr int kCasinoX = 200, kCasinoY = 170;  // main-menu regions
constexpr int kRaceX = 340, kRaceY = 280;
constexpr int kYesX = 550, kNoX = 600, kQuestionY = 278;
constexpr int kOddX = 340, kOddY = 240;       // the odd numbers' spot
constexpr int kLeftBunnyX = 50, kLeftBunnyY = 245;
constexpr int kFiveX = 215, kFiveY = 128, kOneX = 188, kOneY = 102, kZeroX = 263, kZeroY = 154;
constexpr int kEnterX = 298, kEnterY = 150;

class Hall : public CasinoTest {
protected:
    // Runs the main menu until a scene has closed it, as main_loop does once.
    uint16_t main_menu() {
        show_main_menu();
        return run_window(0, 0, kOpenGame, &main_menu_window);
    }
    // Leaves at the play-on question.
    void leave() { player_.click("S20", kNoX, kQuestionY); }
    void stake(int x, int y) {
        player_.click("S19", x, y);
        player_.click("S19", kEnterX, kEnterY);
    }
    // 10 on the odd numbers, confirmed.
    void ten_on_the_odd_numbers() {
        player_.click("S18", kOddX, kOddY);
        player_.click("S19", kOneX, kOneY);
        stake(kZeroX, kZeroY);
        player_.click("S21", kYesX, kQuestionY);
    }
};

TEST_F(Hall, TheMainMenuReactsAgainAfterTheHallAndAfterTheRace) {
    // The hall: the title page, then Escape on the table and no to the play-on question.
    player_.click("", kCasinoX, kCasinoY);
    player_.key("S18", Machine::Key::Esc);
    leave();
    EXPECT_EQ(main_menu(), kResultClosed);
    EXPECT_TRUE(player_.saw("S17"));
    EXPECT_TRUE(player_.done());

    // The race, left on the horse number's calculator.
    player_.click("", kRaceX, kRaceY);
    player_.key("S29", Machine::Key::Esc);
    leave();
    EXPECT_EQ(main_menu(), kResultClosed);
    EXPECT_TRUE(player_.done());
    EXPECT_TRUE(player_.saw("各馬の賭け率は"));

    // And the hall once more.
    player_.pages.clear();
    player_.click("", kCasinoX, kCasinoY);
    player_.key("S18", Machine::Key::Esc);
    leave();
    EXPECT_EQ(main_menu(), kResultClosed);
    EXPECT_TRUE(player_.done());
    EXPECT_TRUE(player_.saw("S17"));
    EXPECT_EQ(gs.money, 100);
}

TEST_F(Hall, ASpinOnTheOddNumbersPaysTwiceTheStake) {
    gs.random_table.fill(17);  // every draw of the spin is 17
    ten_on_the_odd_numbers();
    leave();
    run_casino_hall();
    EXPECT_TRUE(player_.done());
    EXPECT_TRUE(player_.saw("17  黒 奇数 前半 中段 が当たりです！"));
    EXPECT_TRUE(player_.saw("儲けは 20 万円です"));
    EXPECT_TRUE(player_.saw("所持金は 110 万円です"));
    EXPECT_EQ(gs.money, 110);
    EXPECT_EQ(gs.roulette_number, 47);
    EXPECT_EQ(gs.consolation_count, 1u);
}

TEST_F(Hall, NoToTheStakeGivesItBackAndAsksForANewBetAtOnce) {
    player_.click("S18", kOddX, kOddY);
    stake(kFiveX, kFiveY);
    player_.click("S21", kNoX, kQuestionY);
    // No play-on question in between: the table asks for a bet again.
    player_.key("S18", Machine::Key::Esc);
    leave();
    run_casino_hall();
    EXPECT_TRUE(player_.done());
    EXPECT_EQ(gs.money, 100);
}

TEST_F(Hall, TheFourthClickOnTheLeftBunnyRaidsAndTheStakeIsLost) {
    for (const char* text : {"S18", "S73", "S75", "S76"}) player_.click(text, kLeftBunnyX, kLeftBunnyY);
    stake(kFiveX, kFiveY);  // taken without a confirmation
    player_.click("S20", kYesX, kQuestionY);
    player_.click("S18", kLeftBunnyX, kLeftBunnyY);  // the fifth click starts over
    player_.key("S73", Machine::Key::Esc);
    leave();
    run_casino_hall();
    EXPECT_TRUE(player_.done());
    EXPECT_TRUE(player_.saw("S77"));
    EXPECT_FALSE(player_.saw("S21"));
    EXPECT_EQ(gs.money, 95);
    EXPECT_EQ(gs.raid_happened, 0);
    EXPECT_EQ(gs.left_bunny_clicks, 0) << "forgotten when the hall is left";
}

TEST_F(Hall, EscapeOnTheCalculatorAfterARaidBringsTheRaidBackAndTheCalculatorAgain) {
    for (const char* text : {"S18", "S73", "S75", "S76"}) player_.click(text, kLeftBunnyX, kLeftBunnyY);
    player_.key("S19", Machine::Key::Esc);
    stake(kFiveX, kFiveY);
    leave();
    run_casino_hall();
    EXPECT_TRUE(player_.done());
    EXPECT_TRUE(player_.saw("S87"));
    EXPECT_EQ(gs.money, 95);
}

TEST_F(Hall, AFortuneIsCappedBackTo100) {
    gs.money = 995;
    gs.random_table.fill(17);
    ten_on_the_odd_numbers();
    leave();
    run_casino_hall();
    EXPECT_TRUE(player_.done());
    EXPECT_TRUE(player_.saw("S68"));
    EXPECT_TRUE(player_.saw("S69"));
    EXPECT_EQ(gs.money, 100);
}

TEST_F(Hall, ThousandExactlyIsCappedAndNineHundredNinetyNineIsNot) {
    gs.money = 999;
    check_money_cap();
    EXPECT_EQ(gs.money, 999);
    EXPECT_FALSE(player_.saw("S68"));
    gs.money = 1000;
    check_money_cap();
    EXPECT_EQ(gs.money, 100);
    EXPECT_TRUE(player_.saw("S68"));
}

TEST_F(Hall, RightBunnyBandsByThePressPosition) {
    struct Case {
        int y;
        int16_t entry;  // the last text shown
        int16_t clicks;
    };
    const Case kCases[] = {{100, 81, 0}, {140, 82, 0}, {190, 83, 0}, {240, 84, 1}, {250, 85, 2}, {260, 86, 3}};
    gs.current_window = &roulette_table_window;
    gs.right_bunny_clicks = 0;
    for (const Case& c : kCases) {
        t_.machine.mouse_move(600, c.y);
        gs.text_entry = 0;
        right_bunny_region();
        EXPECT_EQ(gs.text_entry, c.entry) << c.y;
        EXPECT_EQ(gs.right_bunny_clicks, c.clicks) << c.y;
    }
    EXPECT_TRUE(player_.saw("S80")) << "the head band's first text is a page";
    gs.right_bunny_clicks = 0;
    // Between the bands nothing happens.
    t_.machine.mouse_move(600, 208);
    gs.text_entry = 0;
    right_bunny_region();
    EXPECT_EQ(gs.text_entry, 0);
    EXPECT_EQ(gs.right_bunny_clicks, 0);
}

TEST_F(Hall, NoMoneyEndsTheProgramWithStatusOne) {
    gs.money = 0;
    EXPECT_EQ(pc98::testing::exit_status_of(check_broke), 1);
}

}  // namespace
}  // namespace game::testing
