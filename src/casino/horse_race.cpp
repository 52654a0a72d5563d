// The horse race: five horses of text characters, odds dealt before each race, a bet on a horse
// and a stake on the calculator, turns of random advances with commentary, and the prize.
#include <algorithm>
#include <array>

#include "casino/casino.h"
#include "machine/sjis.h"
#include "scenario/text_reader.h"
#include "scenario/text_window.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/services.h"
#include "shell/state/game_state.h"
#include "sound/music.h"
#include "ui/window.h"

namespace game {

namespace {

constexpr int16_t kWhite = 7;
constexpr int16_t kHorsePictureEntry = 28;
constexpr int16_t kHorseRowsApart = 4;
constexpr int16_t kMaxAdvance = 10;
constexpr int16_t kMaxOdds = 9;  // drawn 0-9, plus 1
constexpr int16_t kPostColumn = 70;
constexpr int16_t kCourses = 4;

constexpr std::array<const char*, kHorses> kHorseNames = {
    pc98::sjis<"１番 ﾃﾂﾉｶﾌﾞﾄﾘ">,
    pc98::sjis<"２番 ﾊﾔﾃﾖｳｺｳ">,
    pc98::sjis<"３番 ｷﾞﾝｶﾞﾃｲｵｳ">,
    pc98::sjis<"４番 ｻｸﾗﾌﾌﾞｷｵ">,
    pc98::sjis<"５番 ﾄﾞﾗｺﾞﾝｵｰ">,
};

constexpr const char* kLegsApart = pc98::sjis<"  ＼＼ ／／ ">;
constexpr const char* kLegsTogether = pc98::sjis<" ／／   ＼＼">;
constexpr const char* kOddsFormat = pc98::sjis<"各馬の賭け率は、 %d倍　%d倍　%d倍　%d倍  %d倍　です。">;
constexpr const char* kWinnerFormat = pc98::sjis<"%d 番が優勝です！">;
constexpr const char* kPrizeFormat = pc98::sjis<"賞金は %d 万円です。">;
constexpr const char* kHeadOut = pc98::sjis<"  >ﾟ>>">;
constexpr const char* kHeadIn = pc98::sjis<">ﾟ>>  ">;
constexpr const char* kEye = pc98::sjis<"ﾟ">;

// The commentary of each course: its first and its last entry.
struct Course {
    // Both ends are included; base is shown at turn 0 and again once the bet is placed.
    int16_t base, last;
};
constexpr std::array<Course, kCourses> kCourseEntries = {{{34, 41}, {44, 51}, {52, 64}, {88, 98}}};

// Bounded: a course outside 1-4 reads the nearest one's entries, never past the table.
const Course& course_of(int16_t course) {
    return kCourseEntries[static_cast<size_t>(std::clamp<int16_t>(course, 1, kCourses) - 1)];
}

// Rows 8, 10 and 12 spell the Japanese word for goal. A horse's column is its left edge and its
// head is drawn 11 columns further on, so a winner at column 55 has its head from column 66, up
// against this post.
void draw_finish_post() {
    for (int16_t row = 0; row <= 18; ++row) {
        const char* post = row == 8 ? pc98::sjis<"|ｺﾞ|">
                           : row == 10 ? "|I |"
                           : row == 12 ? pc98::sjis<"|ﾙ |">
                                       : "|  |";
        text_printf_at(kPostColumn, row, post);
    }
}

// Swaps the legs of one horse after another without moving them forward. Two passes over five
// horses at 12 ticks each take 120 ticks. The rows must have been set by draw_horses.
void gallop() {
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < kHorses; ++i) {
            set_text_attr(static_cast<int16_t>(i + 2));
            const auto row = static_cast<int16_t>(gs.horse_rows[i] + 2);
            text_printf_at(gs.horse_columns[i], row, kLegsApart);
            wait_ticks(6);
            text_printf_at(gs.horse_columns[i], row, kLegsTogether);
            wait_ticks(6);
        }
    }
}

// Quirk kept: a winner far past the finish has its head written beyond column 79, where it
// runs on into the next row's first cells.
void finish_animation(size_t w) {
    set_text_attr(static_cast<int16_t>(w + 2));
    const int16_t column = gs.horse_columns[w], row = gs.horse_rows[w];
    for (int k = 0; k < 6; ++k) {
        text_printf_at(static_cast<int16_t>(column + 11), row, kHeadOut);
        text_printf_at(static_cast<int16_t>(column + 2), static_cast<int16_t>(row + 1), ")");
        wait_ticks(10);
        text_printf_at(static_cast<int16_t>(column + 11), row, kHeadIn);
        text_printf_at(static_cast<int16_t>(column + 2), static_cast<int16_t>(row + 1), "(");
        wait_ticks(10);
    }
    for (int16_t attr = 1; attr <= 4; ++attr) {
        set_text_attr(attr);
        // The last head drawn was kHeadIn at column + 11, whose eye is its second character, so
        // this recolours the eye in place.
        text_printf_at(static_cast<int16_t>(column + 12), row, kEye);
        wait_ticks(18);
    }
}

// How the betting turn ends.
enum class Bet { Placed, Abandoned, Refused };

// Deals the odds, then runs the calculator twice: for the horse and, through stake_bet, for the
// stake. Abandoned costs nothing, since stake_bet returns on Escape before it touches the purse;
// Refused gives back the stake already taken. Only Placed leaves the stake deducted and lets the
// race start.
Bet betting_turn() {
    for (size_t i = 0; i < kHorses; ++i) {
        set_text_attr(static_cast<int16_t>(i + 2));
        text_printf_at(2, static_cast<int16_t>(3 + 4 * i), "%s", kHorseNames[i]);
    }
    for (auto& odds : gs.horse_odds) odds = static_cast<int16_t>(draw_random(kMaxOdds) + 1);
    set_text_attr(kWhite);
    text_clear_rect(0, 22, 79, 24);
    text_printf_at(2, 22, kOddsFormat, gs.horse_odds[0], gs.horse_odds[1], gs.horse_odds[2], gs.horse_odds[3],
                   gs.horse_odds[4]);
    prompt_and_clear_low();

    set_text_attr(kWhite);
    show_entry(show_same_low, 29);
    // Mode 1 limits the entry to horses 1-5. It has to be 0 again before stake_bet, which uses the
    // same calculator with the stake limit of 10.
    gs.entry_limit_mode = 1;
    run_calculator(kCalculatorX, kCalculatorY);
    gs.entry_limit_mode = 0;
    if (gs.calculator_exit == static_cast<int16_t>(kEscapeExit)) {
        gs.calculator_exit = 0;
        return Bet::Abandoned;
    }
    text_clear_rect(0, 22, 79, 24);
    // Saved here because the calculator in stake_bet overwrites entered_amount.
    gs.chosen_horse = gs.entered_amount;
    stake_bet();
    if (gs.calculator_exit == static_cast<int16_t>(kEscapeExit)) {
        gs.calculator_exit = 0;
        return Bet::Abandoned;
    }
    if (gs.answer_yes == 0) {
        gs.money = static_cast<int16_t>(gs.money + gs.entered_amount);
        return Bet::Refused;
    }
    draw_horses(0);
    clear_race_area();
    set_text_attr(kWhite);
    show_entry(show_same_low, course_of(gs.race_course).base);
    prompt_and_clear_low();
    music_keiba3();
    return Bet::Placed;
}

// The finish of a race that horse w (counted from 0) has won.
void finish(int16_t w) {
    const auto wi = static_cast<size_t>(w);
    sound_driver_call(gs.current_music, MUSIC_MODE_STOP);
    // The race counts as lost at first; race_prize sets the count back to 0 if the player's horse
    // won.
    ++gs.races_lost;
    show_entry(show_same_low, 42);
    prompt_and_clear_low();
    text_printf_at(2, 22, kWinnerFormat, w + 1);
    music_charge();
    wait_ticks(25);
    music_vic2();
    finish_animation(wi);
    text_clear_rect(0, 22, 79, 24);
    if (w + 1 == gs.chosen_horse) {
        const int16_t prize = race_prize(w);
        show_entry(show_same_low, 31);
        text_printf_at(2, 23, kPrizeFormat, prize);
    } else {
        show_entry(show_same_low, 32);
    }
    prompt_and_clear_low();
    show_entry(show_same_low, 43);
    prompt_and_clear_low();
    // The checks must follow the payout: the stake left the purse before the race, so a player who
    // bet everything stands at 0 until the prize is added. The money is shown after them, so that
    // a purse set back by the cap appears with its new value.
    check_broke();
    check_money_cap();
    show_money(kMoneyRow);
    prompt_and_clear_low();
}

}  // namespace

// Also sets horse_rows to 0, 4, 8, 12 and 16, which gallop and finish_animation read, so it has to
// run before them. The gs.text_ fields are overwritten on the way.
void draw_horses(int16_t first) {
    for (auto i = static_cast<size_t>(first); i < kHorses; ++i) {
        gs.text_column = gs.horse_columns[i];
        gs.horse_rows[i] = static_cast<int16_t>(kHorseRowsApart * i);
        gs.text_row = gs.horse_rows[i];
        gs.text_file_name = "same.tx";
        gs.text_entry = kHorsePictureEntry;
        gs.text_colour = static_cast<int16_t>(i + 2);
        show_text_entry();
    }
}

void clear_race_area() {
    hide_pointer();
    clear_graphics_rect(528, 260, 637, 303);
    clear_graphics_rect(0, 71, 639, 295);
    text_clear_rect(16, kEntryRow, 79, kEntryRow);
}

void advance_horses() {
    // Draws within the same second look at the same table position, but draw_random rotates the
    // table after each one, so the horses can still advance differently.
    for (auto& column : gs.horse_columns) column = static_cast<int16_t>(column + draw_random(kMaxAdvance));
    // After three losses in a row the player's horse gains 5 extra columns each turn: a draw of 10
    // moves it 15.
    if (gs.races_lost >= kHelpAfterLosses) {
        // Bounded: chosen_horse is 1-5 once a race was bet on; the index never leaves the array.
        const auto helped = static_cast<size_t>(std::clamp<int16_t>(gs.chosen_horse, 1, kHorses) - 1);
        gs.horse_columns[helped] = static_cast<int16_t>(gs.horse_columns[helped] + kHelpColumns);
    }
}

// The lower number wins a tie: with horses 2 and 4 both past column 54 this returns 1, whichever
// is further ahead.
int16_t race_winner() {
    for (size_t i = 0; i < kHorses; ++i) {
        if (gs.horse_columns[i] > kFinishColumn) return static_cast<int16_t>(i);
    }
    return -1;
}

// A race that outlasts its commentary stays on the last entry: course 1 at turn 9 would give 43
// and is held at 41.
int16_t commentary_entry(int16_t course, int16_t turn) {
    const Course& c = course_of(course);
    return static_cast<int16_t>(std::min<int>(c.base + turn, c.last));
}

// Pays odds times stake and ends the losing streak. The stake has already left the purse, so odds
// of 7 on a stake of 3 pay 21, a net gain of 18.
int16_t race_prize(int16_t w) {
    if (w + 1 != gs.chosen_horse) return 0;
    gs.races_lost = 0;
    const auto prize = static_cast<int16_t>(gs.horse_odds[static_cast<size_t>(w)] * gs.bet_amount);
    gs.money = static_cast<int16_t>(gs.money + prize);
    return prize;
}

// Each pass of the outer loop is one race, each pass of the inner loop one turn. The first turn
// shows the horses at column 2 and takes the bet; later ones advance, redraw, gallop and look for
// a winner. At 10 columns a turn at most, a horse needs at least six turns to pass column 54, or
// four with the help.
void run_horse_race() {
    gs.race_course = 1;
    // Reset once per visit, so a losing streak carries over from race to race.
    gs.races_lost = 0;
    for (bool play_on = true; play_on;) {
        // A new race.
        music_keiba2();
        gs.race_turn = 0;
        clear_screens();
        gs.entry_limit_mode = 0;
        gs.horse_columns.fill(kStartColumn);
        bool betting = true;
        bool restart = false;
        for (;;) {
            text_clear_rect(0, 0, 79, 20);
            if (!betting) advance_horses();
            draw_horses(0);
            set_text_attr(kWhite);
            // Set after draw_horses, which leaves its own picture entry in gs.text_entry.
            gs.text_entry = commentary_entry(gs.race_course, gs.race_turn);
            draw_finish_post();
            show_same_low();
            wait_ticks(30);
            if (betting) {
                const Bet bet = betting_turn();
                if (bet == Bet::Refused) {
                    restart = true;
                    break;
                }
                // An abandoned bet still reaches ask_continue, so the player can leave or go on to
                // the next course.
                if (bet == Bet::Abandoned) break;
                betting = false;
            }
            set_text_attr(kWhite);
            ++gs.race_turn;
            gallop();
            set_text_attr(kWhite);
            const int16_t w = race_winner();
            if (w >= 0) {
                finish(w);
                break;
            }
        }
        if (restart) continue;  // the same course again, with new odds
        ask_continue();
        play_on = gs.answer_yes == 1;
        // Courses run 1, 2, 3, 4 and then 1 again, since 4 % 4 + 1 is 1.
        if (play_on) gs.race_course = static_cast<int16_t>(gs.race_course % kCourses + 1);
    }
    set_text_attr(kWhite);
    gs.text_colour = 7;
    close_window();
    show_main_menu();
}

}  // namespace game
