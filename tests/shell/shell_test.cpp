// The game shell on a headless machine: start values, the random table, presses and the corner,
// the questions and the system menu driven by real clicks, and the shooting series' pages.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/dump.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "shell/windows.h"
#include "support/player.h"
#include "support/scratch_dir.h"
#include "support/shell_start.h"
#include "support/test_machine.h"
#include "ui/window.h"

namespace game {

// The gallery, played by the test: each bout leaves the counters the test chose.
struct BoutResult {
    // Positional initialisers fill these six counters in this order, so {50, 7, 10, 2, 7, 8} means
    // 50 shots, 7 gunmen hit, 10 enemy shots, 2 hits taken, 7 kills and a quota of 8. Reordering
    // the fields would silently change the scripted bouts below.
    int16_t shots_fired, gunmen_hit, enemy_shots, player_hits_taken, bout_kills, bout_quota;
};
// Used up front first, one entry a bout. run_bout does not check for an empty queue, so a test
// must queue one result for the first bout and one more for each yes it answers.
std::deque<BoutResult> scripted_bouts;
int sheets_built = 0;

// The series reaches this function and run_bout below through their ordinary names, so its tests
// need no pictures or aiming. Only the number of calls is kept.
void build_gunfight_sheet() { ++sheets_built; }
void run_bout(int16_t /*palette_choice*/) {
    const BoutResult b = scripted_bouts.front();
    scripted_bouts.pop_front();
    gs.shots_fired = b.shots_fired;
    gs.gunmen_hit = b.gunmen_hit;
    gs.enemy_shots = b.enemy_shots;
    gs.player_hits_taken = b.player_hits_taken;
    gs.bout_kills = b.bout_kills;
    gs.bout_quota = b.bout_quota;
}

namespace {

using pc98::Machine;
using pc98::testing::TestMachine;

using game::testing::tx_file;
using pc98::testing::Player;

// Each test gets a started shell in its own scratch directory. The windows wait inside the call
// under test, so a test queues the player's steps first and then makes the call; done() afterwards
// tells whether the steps were used up.
class Shell : public ::testing::Test {
protected:
    explicit Shell(pc98::MachineConfig config = {}) : t_(config) {
        // Relative names work here because scratch_ is already constructed when the body runs. The
        // letter marks the file in the page tags checked later: S27 is entry 27 of same.tx, F28
        // entry 28 of fight.tx.
        std::ofstream("same.tx", std::ios::binary) << tx_file('S', 70);
        std::ofstream("fight.tx", std::ios::binary) << tx_file('F', 50);
        std::ofstream("shoukai.tx", std::ios::binary) << tx_file('K', 45);
        game::testing::start_shell();
        // Hooked in only after start_shell(), so retraces during the start-up do not reach the
        // player. From here on the scripted steps run from inside whatever call is waiting for
        // input.
        t_.host.set_retrace_hook([this](Machine& m) { player_.on_retrace(m); });
    }
    ~Shell() override {
        // The hook holds this fixture's address, and player_ is destroyed before t_. Clearing it
        // first keeps a late retrace from reaching a dead player.
        t_.host.set_retrace_hook(nullptr);
    }

    // Declared first so that it is made before the machine and removed after it; moving it down
    // would change where the files are written and when they vanish.
    pc98::testing::ScratchDir scratch_{"orba1_test"};
    TestMachine t_;
    Player player_;
};

TEST_F(Shell, StartValuesAndPlaceholders) {
    EXPECT_EQ(gs.money, 100);
    EXPECT_EQ(gs.sound_on, 1);
    EXPECT_EQ(gs.text_column, 2);
    EXPECT_EQ(gs.text_row, 20);
    EXPECT_EQ(gs.text_line_size, 80);
    EXPECT_EQ(gs.picture_kind, 3);
    EXPECT_EQ(gs.line_delay, -1);
    EXPECT_EQ(gs.text_entry, 1);
    // The four names start as 65 spaces, neither null nor empty. The null check has to come before
    // the std::string, which may not be built from a null pointer. The cast gives the list a
    // single element type.
    for (const char* p : {gs.text_file_name, gs.picture_name, gs.current_music, static_cast<const char*>(gs.text_path)}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p), std::string(65, ' '));
    }
}

TEST_F(Shell, MainMenuShowsThePictureWithTheArrow) {
    // Set beforehand so that the 0 expected below proves the menu cleared it. The hot spot at x 0
    // is the arrow's; the crosshair's is at 7.
    gs.crosshair_on = 1;
    show_main_menu();
    EXPECT_EQ(gs.picture_kind, 10);
    EXPECT_EQ(std::string(gs.picture_name), "m_menu1.pex");
    EXPECT_EQ(gs.crosshair_on, 0);
    EXPECT_EQ(pointer_shown, 1);
    EXPECT_EQ(t_.machine.state().mouse.hot_x, 0);
}

// The table as the start-up fills it on a machine whose clock starts at h:m:s.
std::array<int16_t, 300> table_at(int h, int m, int s) {
    pc98::MachineConfig c;
    // Hundredths of a second since midnight: 12:00:17 gives (720 * 60 + 17) * 100 = 4321700.
    c.start_centis = static_cast<uint32_t>(((h * 60 + m) * 60 + s) * 100);
    TestMachine t(c);
    fill_random_table();
    return gs.random_table;
}

TEST(RandomTable, EntriesBelow890AndSeededByTheSecondsAlone) {
    const auto a = table_at(12, 0, 17);
    for (int16_t v : a) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 890);
    }
    EXPECT_EQ(table_at(9, 41, 17), a) << "same seconds, other minutes";
    EXPECT_NE(table_at(12, 0, 18), a);
    // The C library's generator seeded with 17: 17 * 214013 + 2531011 gives 6169232 >> 16 = 94.
    EXPECT_EQ(a[0], ((17u * 214013u + 2531011u) >> 16) & 0x7FFF);
}

TEST(LastPressIn, BoundsAreExcludedOnBothAxes) {
    struct Case { uint16_t x, y; int16_t want; };
    // The answer is built from two bits: 1 for x strictly between 600 and 639, 2 for y strictly
    // between 0 and 60. So 620,60 gives 1, 600,30 gives 2, and only 3 means the press is inside
    // the rectangle.
    constexpr Case kCases[] = {
        {601, 1, 3}, {600, 30, 2}, {639, 30, 2}, {638, 59, 3}, {620, 60, 1}, {620, 0, 1}, {10, 10, 2}, {10, 100, 0},
    };
    for (const Case& c : kCases) {
        gs.last_press_x = c.x;
        gs.last_press_y = c.y;
        EXPECT_EQ(last_press_in(600, 639, 0, 60), c.want) << c.x << "," << c.y;
    }
}

TEST_F(Shell, ReadButtonPressReportsAPressAndItsPlace) {
    gs.last_press_x = gs.last_press_y = 0;
    EXPECT_EQ(read_button_press(), 0);
    t_.machine.mouse_move(300, 200);
    // Pressed and released before the read, which must still report the click: a press shorter
    // than the time between two polls is not lost.
    t_.machine.mouse_button(0, true);
    t_.machine.mouse_button(0, false);
    EXPECT_EQ(read_button_press(), 1);
    EXPECT_EQ(gs.last_press_x, 300);
    EXPECT_EQ(gs.last_press_y, 200);
    // Lets the first press run out, so that the next read sees only the pointer's move.
    t_.retraces(20);
    t_.machine.mouse_move(10, 20);
    EXPECT_EQ(read_button_press(), 0);
    EXPECT_EQ(gs.last_press_x, 300) << "no press, no tracking: the place stays";
    // With this flag a read copies the pointer's place even when nothing is pressed, while its
    // answer stays 0. The flag lives in the global gs, so it is put back at the end.
    gs.track_pointer = 1;
    EXPECT_EQ(read_button_press(), 0);
    EXPECT_EQ(gs.last_press_x, 10);
    EXPECT_EQ(gs.last_press_y, 20);
    gs.track_pointer = 0;
}

TEST_F(Shell, PointerShapes) {
    set_crosshair_pointer();
    EXPECT_EQ(gs.crosshair_on, 1);
    // Anchored where the bars cross (columns 7-8, rows 11-12), so a shot lands under the cross.
    EXPECT_EQ(t_.machine.state().mouse.hot_x, 7);
    EXPECT_EQ(t_.machine.state().mouse.hot_y, 11);
    EXPECT_EQ(t_.machine.state().mouse.pattern[11], 0xFC3F);
    gs.entry_limit_mode = 0;
    arrow_for_menu();
    EXPECT_EQ(gs.crosshair_on, 1) << "only the limit mode switches to the arrow";
    gs.entry_limit_mode = 1;
    arrow_for_menu();
    EXPECT_EQ(gs.crosshair_on, 0);
    restore_crosshair();
    EXPECT_EQ(gs.crosshair_on, 0) << "the arrow stays until the gallery loads the crosshair again";
    gs.entry_limit_mode = 0;
}

constexpr const char* kYesNo = "はい　いいえ";

TEST_F(Shell, AskYesNoAnswers) {
    struct Case {
        const char* name;
        std::function<void(Player&)> answer;
        int16_t want;
    };
    const std::vector<Case> kCases = {
        {"yes", [](Player& p) { p.click(kYesNo, 550, 280); }, 1},
        {"no", [](Player& p) { p.click(kYesNo, 600, 280); }, 0},
        {"right click", [](Player& p) { p.click(kYesNo, 100, 100, true); }, 0},
        {"ESC", [](Player& p) { p.key(kYesNo, Machine::Key::Esc); }, 0},
        {"a click beside the buttons, then yes",
         [](Player& p) {
             // Level with the buttons but left of them, so it must neither answer nor close the
             // question. The second click, at 530,260, counts as yes just as 550,280 does, which
             // shows that the region is wider than one spot.
             p.click(kYesNo, 300, 280);
             p.click(kYesNo, 530, 260);
         },
         1},
    };
    for (const Case& c : kCases) {
        // Both windows are globals shared by the cases, so the outer one is reset each time. The
        // question runs nested in it and must close only itself: the current window comes back,
        // and neither a result nor a close request leaks outward.
        main_menu_window.result = 0;
        gs.current_window = &main_menu_window;
        c.answer(player_);
        ask_yes_no();
        EXPECT_TRUE(player_.done()) << c.name;
        EXPECT_EQ(gs.answer_yes, c.want) << c.name;
        EXPECT_EQ(gs.current_window, &main_menu_window) << c.name;
        EXPECT_EQ(main_menu_window.result, 0) << c.name << ": the outer window keeps running";
        EXPECT_EQ(gs.close_requested, 0) << c.name;
        EXPECT_EQ(yes_no_window.cancel_key, kKeyEsc) << c.name;
        EXPECT_EQ(gs.window_active, 1) << c.name;
        // Text rows are 16 lines high, so row 17 covers y 272 to 287, where the answers were
        // clicked at y 280.
        EXPECT_EQ(pc98::host::text_rows(t_.machine.state())[17].find(kYesNo), std::string::npos)
            << c.name << ": the question is cleared away";
    }
}

constexpr const char* kSystem = "システム";
constexpr const char* kQuitQuestion = "終了しますか";

TEST_F(Shell, SystemMenuSoundSwitchTwiceStaysInTheMenuThenBack) {
    gs.current_window = &main_menu_window;
    gs.music_playing = 1;
    // Filled by steps queued between the clicks, since the switch can only be watched while
    // system_menu() is still running. Sound starts at 1, so the two clicks must give 0 and then 1.
    // A switch that closed the menu would leave later steps unplayed and fail done().
    std::vector<int16_t> sound;
    player_.click(kSystem, 560, 166);  // サウンド: off
    player_.add(kSystem, [&](Machine&) { sound.push_back(gs.sound_on); });
    player_.click(kSystem, 560, 166);  // on again
    player_.add(kSystem, [&](Machine&) { sound.push_back(gs.sound_on); });
    player_.click(kSystem, 560, 210);  // 戻る
    system_menu();
    EXPECT_TRUE(player_.done());
    EXPECT_EQ(sound, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(gs.current_window, &main_menu_window);
    EXPECT_EQ(gs.close_requested, 0);
    EXPECT_EQ(quit_confirmed, 0);
    EXPECT_EQ(pc98::host::text_rows(t_.machine.state())[6].find(kSystem), std::string::npos);
}

TEST_F(Shell, RightClickInTheQuitQuestionReturnsToTheSystemMenu) {
    gs.current_window = &main_menu_window;
    // Sampled while the system menu is still up. After system_menu() has returned, a cleared row
    // 15 would no longer show that the question went away before the menu did.
    bool menu_back = false;
    player_.click(kSystem, 560, 185);  // 終了
    player_.click(kQuitQuestion, 300, 100, true);
    player_.add(kSystem, [&](Machine& m) {
        const auto rows = pc98::host::text_rows(m.state());
        menu_back = rows[15].find(kQuitQuestion) == std::string::npos;
    });
    player_.click(kSystem, 100, 100, true);  // a right click closes the system menu too
    system_menu();
    EXPECT_TRUE(player_.done());
    EXPECT_TRUE(menu_back);
    EXPECT_EQ(gs.current_window, &main_menu_window);
}

TEST_F(Shell, NoInTheQuitQuestionThenEscLeavesTheMenu) {
    gs.current_window = &main_menu_window;
    player_.click(kSystem, 560, 185);
    player_.click(kQuitQuestion, 600, 280);  // いいえ
    player_.key(kSystem, Machine::Key::Esc);
    system_menu();
    EXPECT_TRUE(player_.done());
    EXPECT_EQ(quit_confirmed, 0);
}

TEST_F(Shell, YesInTheQuitQuestionEndsTheProgramWithStatusOne) {
    gs.current_window = &main_menu_window;
    player_.click(kSystem, 560, 185);
    player_.click(kQuitQuestion, 520, 280);  // はい
    // A yes ends the program instead of returning, so the result is taken as an exit status and
    // nothing is checked after the call.
    EXPECT_EQ(pc98::testing::exit_status_of(system_menu), 1);
}

TEST_F(Shell, CornerClickOpensTheSystemMenuOnlyInsideTheBounds) {
    gs.current_window = &main_menu_window;
    gs.last_press_x = 600;
    gs.last_press_y = 30;
    // An opened menu would wait for input and let retraces pass, so an unchanged count shows that
    // the check returned at once. The player's click is queued only afterwards, for the call that
    // should open the menu.
    const uint64_t before = t_.machine.retraces();
    check_corner_click();
    EXPECT_EQ(t_.machine.retraces(), before) << "x 600 is outside";
    gs.last_press_x = 620;
    player_.click(kSystem, 560, 210);
    check_corner_click();
    EXPECT_TRUE(player_.done());
}

TEST_F(Shell, AViewerThatCannotBeStartedIsReportedAndTheSceneGoesOn) {
    run_viewer("nosuchviewer yokoku.scr 1 0 1 20 1 4");
    EXPECT_EQ(pc98::host::text_rows(t_.machine.state())[24], "Bad command or file name");
}

// --- The shooting series -------------------------------------------------------------------------

struct SeriesCase {
    const char* name;
    BoutResult bout;
    std::vector<std::string> pages;  // after the opening pages and the two result pages
};

TEST_F(Shell, ShootingSeriesCommentsByHitRate) {
    // The rate is gunmen hit * 100 / shots fired: 7 of 50 is 14, 3 of 20 is 15, 5 of 20 is 25 and
    // 13 of 50 is 26, so the cases sit on both sides of each change of pages. The last case leaves
    // 60 - 56 = 4 bullets, which adds pages 38 to 41 after those for its 35%.
    const std::vector<SeriesCase> kCases = {
        {"14%: pages 30-34", {50, 7, 10, 2, 7, 8}, {"F30", "F31", "F32", "F33", "F34"}},
        {"15%: page 43", {20, 3, 10, 2, 3, 8}, {"F43"}},
        {"25%: page 43, quota met", {20, 5, 10, 2, 5, 5}, {"F43"}},
        {"26%: pages 35-37", {50, 13, 10, 2, 13, 20}, {"F35", "F36", "F37"}},
        {"no shot: 0%, and hit ten times", {0, 0, 12, 10, 0, 4}, {"F30", "F31", "F32", "F33", "F34", "F44"}},
        {"56 shots: fewer than 5 left", {56, 20, 10, 2, 20, 30}, {"F35", "F36", "F37", "F38", "F39", "F40", "F41"}},
    };
    for (const SeriesCase& c : kCases) {
        // The player keeps its pages from one series to the next, so they are dropped before each
        // case.
        player_.pages.clear();
        scripted_bouts = {c.bout};
        gs.current_window = &main_menu_window;
        player_.click(kYesNo, 600, 280);  // no more bouts
        shooting_series();
        EXPECT_TRUE(player_.done()) << c.name;
        // No music file lies here, so the driver refuses the series' music: entry 27 first.
        std::vector<std::string> want = {"S27", "S66", "S67"};
        // Entry 27 precedes the result pages only when the quota is met. Just the 25% case does
        // so, with 5 kills of 5; the 14% case stops at 7 of 8.
        if (c.bout.bout_kills >= c.bout.bout_quota) want.push_back("F27");
        want.insert(want.end(), {"F28", "F29"});
        want.insert(want.end(), c.pages.begin(), c.pages.end());
        want.push_back("F26");
        EXPECT_EQ(player_.page_tags(), want) << c.name;
        EXPECT_EQ(gs.gallery_mode, 9);
    }
}

TEST_F(Shell, ShootingSeriesResultPagesPrintTheCounters) {
    scripted_bouts = {{40, 9, 8, 3, 9, 12}};
    gs.current_window = &main_menu_window;
    player_.click(kYesNo, 600, 280);
    shooting_series();
    const auto first = player_.page("F28");
    const auto second = player_.page("F29");
    // Cuts from the column to the next space. Where no space follows, as at the end of a row, the
    // length becomes huge and substr stops at the row's end.
    auto at = [](const std::string& row, size_t column) { return row.substr(column, row.find(' ', column) - column); };
    EXPECT_EQ(at(first[21], 20), "40");
    EXPECT_EQ(at(first[21], 52), "20") << "shots left: 60 - 40";
    EXPECT_EQ(at(first[22], 20), "9");
    // Rates are cut, not rounded: 900 / 40 is 22.5 and shows as 22, and 300 / 8 is 37.5 and shows
    // as 37.
    EXPECT_EQ(at(first[22], 52), "22％") << "900 / 40";
    EXPECT_EQ(at(first[23], 20), "9");
    EXPECT_EQ(at(first[23], 52), "3") << "missed: 12 - 9";
    EXPECT_EQ(at(second[20], 20), "8");
    EXPECT_EQ(at(second[21], 20), "3");
    EXPECT_EQ(at(second[21], 52), "37％") << "300 / 8";
}

TEST_F(Shell, ShootingSeriesWithoutEnemyShotsShowsZeroPercent) {
    scripted_bouts = {{10, 1, 0, 0, 1, 5}};
    gs.current_window = &main_menu_window;
    player_.click(kYesNo, 600, 280);
    shooting_series();
    // No enemy shots means a divisor of 0, which the series must answer with 0%. The whole rest of
    // the row is compared, so stray characters after it would fail as well.
    EXPECT_EQ(player_.page("F29")[21].substr(52), "0％");
}

TEST_F(Shell, ShootingSeriesAnotherBoutOnYes) {
    scripted_bouts = {{20, 3, 10, 2, 3, 8}, {20, 3, 10, 2, 3, 8}};
    gs.current_window = &main_menu_window;
    // The counter is never reset between tests, so only the difference counts.
    const int sheets = sheets_built;
    player_.click(kYesNo, 550, 280);  // yes
    player_.click(kYesNo, 600, 280);  // no
    shooting_series();
    EXPECT_TRUE(scripted_bouts.empty());
    EXPECT_EQ(sheets_built, sheets + 1) << "the sheet is built once a series";
    // The opening pages appear once. Entry 25 follows the yes and leads into the second bout,
    // whose result pages and comment come again; entry 26 follows the no and closes the series.
    EXPECT_EQ(player_.page_tags(), (std::vector<std::string>{"S27", "S66", "S67", "F28", "F29", "F43", "F25", "F28", "F29", "F43", "F26"}));
}

}  // namespace
}  // namespace game
