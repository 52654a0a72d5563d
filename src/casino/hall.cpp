// Money, the questions around a spin or race, and the roulette hall with its bunny girls and
// the raid.
#include <array>

#include "casino/casino.h"
#include "casino/windows.h"
#include "machine/sjis.h"
#include "picture/picture.h"
#include "scenario/text_window.h"
#include "screen/graphics.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/services.h"
#include "shell/state/game_state.h"
#include "shooting/flash_screen.h"
#include "sound/music.h"
#include "ui/window.h"

namespace game {

namespace {

constexpr int16_t kYellow = 6;

// Page 1 holds the table as it was at the start of the spin; these put parts of it back.
void restore_whole_table() { copy_page_rect(1, 0, 0, 639, 399, 0, 0, 0, kAllPlanes); }
void restore_table_rows() { copy_page_rect(1, 0, 78, 639, 296, 0, 0, 78, kAllPlanes); }
void restore_question_corner() { copy_page_rect(1, 528, 260, 639, 297, 0, 528, 260, kAllPlanes); }

// Three texts for the first three clicks, the raid on the fourth; the fifth starts over.
void counted_click(int16_t& counter, const std::array<int16_t, 3>& entries) {
    if (counter > 3) counter = 0;
    if (counter < 3) {
        show_entry(show_same_lines, entries[static_cast<size_t>(counter)]);
    } else {
        run_raid();
    }
    ++counter;
}

constexpr std::array<int16_t, 3> kLeftBunnyEntries = {73, 75, 76};
constexpr std::array<int16_t, 3> kRightBunnyEntries = {84, 85, 86};

}  // namespace

void show_money(int16_t row) {
    text_clear_rect(0, row, 79, row);
    text_printf_at(2, row, pc98::sjis<"所持金は %d 万円です">,
                   gs.money);
}

void stake_bet() {
    text_clear_rect(0, 20, 79, 24);
    show_entry(show_same_low, 19);
    run_calculator(kCalculatorX, kCalculatorY);
    if (gs.calculator_exit == static_cast<int16_t>(kEscapeExit) && gs.raid_happened != 1) {
        text_begin();
        return;
    }
    // The stake is taken before the question; a caller that gets "no" gives it back.
    gs.bet_amount = gs.entered_amount;
    gs.money = static_cast<int16_t>(gs.money - gs.entered_amount);
    if (gs.raid_happened == 1) {
        text_begin();
        return;
    }
    show_entry(show_same_low, 21);
    set_text_attr(kYellow);
    show_money(kMoneyRow);
    ask_yes_no();
    text_begin();
}

void ask_continue() {
    show_entry(show_same_lines, 20);
    ask_yes_no();
}

void check_broke() {
    if (gs.money >= 1) return;
    show_entry(show_same_page, 23);
    show_entry(show_same_page, 13);
    quit_game();
}

void check_money_cap() {
    if (gs.money <= kMoneyCap) return;
    show_entry(show_same_page, 68);
    show_entry(show_same_page, 69);
    gs.money = kStartMoney;
}

void run_casino_hall() {
    music_casino2();
    gs.palette_choice = -1;
    gs.left_bunny_clicks = 0;
    gs.right_bunny_clicks = 0;
    gs.picture_effect = 0;
    gs.picture_kind = 10;
    show_picture_at(112, 8, "bunny.pex");
    show_entry(show_same_page, 17);
    show_roulette_screen();

    for (;;) {
        copy_page_rect(0, 0, 0, 639, 399, 1, 0, 0, kAllPlanes);  // page 1: the clean table
        show_ball();
        set_arrow_pointer();
        show_entry(show_same_lines, 18);
        show_money(kMoneyRow);

        const uint16_t table = run_window(0, 0, kOpenGame, &roulette_table_window);
        bool spin = !(table == kEscapeExit && gs.raid_happened != 1);
        if (spin) {
            gs.entry_limit_mode = 0;
            text_clear_rect(0, 20, 79, 22);
            stake_bet();
            if (gs.raid_happened != 1) {
                if (gs.calculator_exit == static_cast<int16_t>(kEscapeExit)) {
                    gs.calculator_exit = 0;
                    spin = false;
                } else if (gs.answer_yes == 0) {
                    // Not confirmed: the stake comes back and the table waits for a new bet.
                    restore_table_rows();
                    gs.money = static_cast<int16_t>(gs.money + gs.entered_amount);
                    continue;
                }
            }
        }
        if (spin) {
            restore_question_corner();
            const int16_t n = pick_winning_number();
            spin_wheel();
            settle_roulette(n);
            check_broke();
            check_money_cap();
        }
        gs.raid_happened = 0;
        ask_continue();
        restore_table_rows();
        if (gs.answer_yes != 1) break;
    }
    gs.right_bunny_clicks = 0;
    gs.left_bunny_clicks = 0;
}

void left_bunny_region(int16_t band) {
    switch (band) {
        case 1: show_entry(show_same_lines, 70); break;
        case 2: show_entry(show_same_lines, 71); break;
        case 3: show_entry(show_same_lines, 72); break;
        default: counted_click(gs.left_bunny_clicks, kLeftBunnyEntries); break;
    }
}

void right_bunny_region() {
    // The press has been released by now: tracking stores the pointer's position anyway.
    gs.track_pointer = 1;
    read_button_press();
    gs.track_pointer = 0;
    const auto band = [](uint16_t y1, uint16_t y2) { return last_press_in(552, 639, y1, y2) == 3; };
    if (band(92, 122)) {
        show_entry(show_same_page, 80);
        show_entry(show_same_lines, 81);
    } else if (band(123, 168)) {
        show_entry(show_same_lines, 82);
    } else if (band(169, 204)) {
        show_entry(show_same_lines, 83);
    } else if (band(212, 271)) {
        counted_click(gs.right_bunny_clicks, kRightBunnyEntries);
    }
}

void run_raid() {
    clear_screens();
    music_syugeki2();
    wait_ticks(100);
    show_picture_reveal(157, 109, "jay1.pex", 0);
    if (gs.raid_happened == 1) return;  // the picture stays until the caller redraws
    show_entry(show_same_page, 77);
    show_entry(show_same_lines, 78);
    music_hit();
    wait_ticks(80);
    flash_screen();
    wait_ticks(50);
    restore_whole_table();
    music_casino2();
    gs.raid_happened = 1;
    gs.roulette_number = kNoBet;
    close_window();
}

}  // namespace game
