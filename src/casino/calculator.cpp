// The calculator on which stakes and horse numbers are typed: a display of five digits on text
// row 11, each digit tested at once against the limit and the money.
#include <cstdlib>
#include <cstring>

#include "casino/casino.h"
#include "casino/windows.h"
#include "picture/picture.h"
#include "scenario/text_window.h"
#include "screen/text.h"
#include "shell/services.h"
#include "shell/state/game_state.h"
#include "sound/music.h"
#include "ui/window.h"

namespace game {

namespace {

constexpr int16_t kStakeLimit = 10;
constexpr int16_t kHorseLimit = 5;
constexpr int16_t kFirstShownColumn = 32;  // the display's five columns end at 36


void put_char_at(int16_t x, uint8_t c) {
    text_locate(x, kEntryRow);
    text_putc(c);
}

// An empty entry reads as 0, which validate_entry and confirm_entry both treat as no amount.
int16_t entry_value() { return static_cast<int16_t>(std::atoi(gs.entry_text.data())); }

}  // namespace

void clear_entry() {
    gs.entered_amount = 0;
    text_clear_rect(22, kEntryRow, 44, kEntryRow);
    gs.entry_text[0] = '\0';
    gs.entry_free_column = kEntryLastColumn;
    gs.entry_cursor_column = kEntryLastColumn;
    text_locate(kEntryLastColumn, kEntryRow);
}

// Moves the columns from left to right, so each character is read before its column is
// overwritten. The digit is also appended to gs.entry_text, from which the value is read, not from
// the screen.
void type_digit(int16_t digit) {
    // The display shifts left; what stood in column 32 is lost.
    for (int16_t x = kFirstShownColumn + 1; x <= kEntryLastColumn; ++x) put_char_at(static_cast<int16_t>(x - 1), text_get_char(x, kEntryRow));
    text_locate(kEntryLastColumn, kEntryRow);
    text_put_uint_width(static_cast<uint16_t>(digit), 1);
    --gs.entry_free_column;
    gs.entry_cursor_column = kEntryLastColumn;
    const size_t length = std::strlen(gs.entry_text.data());
    // Bounded: the entry keeps its NUL; validation wipes it long before ten bytes.
    if (length + 1 < gs.entry_text.size()) {
        gs.entry_text[length] = static_cast<char>('0' + digit);
        gs.entry_text[length + 1] = '\0';
    }
    validate_entry();
}

// Wipes an entry that is zero, above the mode's limit or above the money. Each refusal ends in
// clear_entry, which sets entered_amount to 0, so the tests after it pass and only one message
// appears. With stakes, 1 and then 2 make 12, above 10, and the entry is refused; a leading 0 is
// wiped at once.
void validate_entry() {
    gs.entered_amount = entry_value();
    if (gs.entered_amount == 0) {
        show_entry(show_same_low, gs.entry_limit_mode == 0 ? 22 : 33);
        clear_entry();
    }
    const auto amount = static_cast<uint16_t>(gs.entered_amount);
    if ((gs.entry_limit_mode == 0 && amount > kStakeLimit) || (gs.entry_limit_mode == 1 && amount > kHorseLimit)) {
        refuse_entry();
    }
    if (static_cast<uint16_t>(gs.entered_amount) > static_cast<uint16_t>(gs.money)) {
        show_entry(show_same_low, 24);
        clear_entry();
    }
}

void refuse_entry() {
    show_entry(show_same_low, 2);
    clear_entry();
}

void delete_digit() {
    // The display shifts right; the digit in column 36 is overwritten.
    for (int16_t i = 0; i <= 3; ++i) {
        // Goes from column 35 down to 32, so each character has moved right before its own column
        // is overwritten.
        const auto from = static_cast<int16_t>(kEntryLastColumn - 1 - i);
        const uint8_t c = text_get_char(from, kEntryRow);
        text_clear_rect(from, kEntryRow, from, kEntryRow);
        put_char_at(static_cast<int16_t>(from + 1), c);
    }
    const uint8_t last = text_get_char(kEntryLastColumn, kEntryRow);
    if (last == ' ' || last == 0) text_clear_rect(kEntryLastColumn, kEntryRow, kEntryLastColumn, kEntryRow);
    const size_t length = std::strlen(gs.entry_text.data());
    if (length > 0) {
        gs.entry_text[length - 1] = '\0';
        ++gs.entry_free_column;
    }
    --gs.entry_cursor_column;
    text_locate(gs.entry_cursor_column, kEntryRow);
    // type_digit puts the cursor column back to 36, so the fourth deletion in a row brings it to
    // 32 and empties the whole entry.
    if (gs.entry_cursor_column < kFirstShownColumn + 1) clear_entry();
}

void confirm_entry() {
    // Read again because delete_digit leaves entered_amount as it was; dropping digits cannot
    // raise the value above the limits already tested. Zero returns without closing the window.
    gs.entered_amount = entry_value();
    if (gs.entered_amount == 0) return;
    gs.amount_confirmed = 1;
    close_window();
}

// The outer loop draws the picture and repeats only after a raid; the inner one starts each pass
// with an empty entry and ends once gs.close_requested is 1. The amount is left in
// gs.entered_amount and an Escape in gs.calculator_exit, which the betting code tests and sets
// back to 0.
void run_calculator(int16_t x, int16_t y) {
    for (bool draw = true; draw;) {
        draw = false;
        cache_mode = 0;
        set_text_attr(7);
        text_clear_rect(38, 7, 40, 7);
        set_packed_defaults();
        show_picture_at(x, y, "dentaku.pex");
        do {
            clear_entry();
            const uint16_t result = run_window(0, 0, kOpenGame, &calculator_window);
            if (result == kEscapeExit) {
                if (gs.raid_happened == 1) {
                    // No escape after a raid: the raid picture again, then the calculator anew.
                    run_raid();
                    // With raid_happened already 1, run_raid returns with its picture still up, so
                    // the roulette screen and the ball have to be drawn again.
                    show_entry(show_same_page, 87);
                    show_roulette_screen();
                    show_ball();
                    text_begin();
                    music_casino2();
                    show_entry(show_same_lines, 19);
                    draw = true;
                    break;
                }
                gs.calculator_exit = static_cast<int16_t>(kEscapeExit);
                close_window();
            }
            if (gs.amount_confirmed == 1) close_window();
        } while (gs.close_requested != 1);
    }
    // A leftover close_requested would end the next calculator after one pass, and a leftover
    // amount_confirmed would close it with nothing entered.
    gs.close_requested = 0;
    quit_confirmed = 0;
    gs.amount_confirmed = 0;
}

}  // namespace game
