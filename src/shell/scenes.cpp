// The scenes that the main menu's regions start. Each runs as a region handler inside the main
// menu's run_window and ends by closing that window and drawing the main menu again.
#include "casino/casino.h"
#include "machine/sjis.h"
#include "picture/picture.h"
#include "scenario/text_window.h"
#include "screen/command.h"
#include "screen/graphics.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "shooting/gallery.h"
#include "sound/music.h"
#include "ui/window.h"

namespace game {

namespace {

constexpr uint16_t kStaffPause = 60;

// The reveal routine takes no argument; the file name reaches it through gs.picture_name.
void portrait(const char* file) {
    gs.picture_name = file;
    show_reveal_at_152_88();
}

// The percent sign after the number is the full-width character, so the formatter doesn't take it
// for the start of another conversion.
constexpr const char* kPercent = pc98::sjis<"%d％">;
constexpr const char* kZeroPercent = pc98::sjis<"0％">;

// Shows two pages of figures, each held by a prompt. It also stores shots_left and hit_rate, which
// show_bout_comments reads, so it must run first.
void show_bout_results() {
    gs.shots_left = static_cast<int16_t>(60 - gs.shots_fired);
    // A whole percentage, rounded down: 7 hits from 40 shots give 700 / 40 = 17. No shots counts
    // as 0, which avoids dividing by zero.
    gs.hit_rate = gs.shots_fired == 0
                      ? int16_t{0}
                      : static_cast<int16_t>(static_cast<uint16_t>(100 * gs.gunmen_hit) /
                                             static_cast<uint16_t>(gs.shots_fired));
    // Counted against the bout's quota of gunmen, not against the shots fired.
    gs.gunmen_missed = static_cast<int16_t>(gs.bout_quota - gs.gunmen_hit);

    show_entry(show_fight_lines, 28);
    text_printf_at(20, 21, "%d", gs.shots_fired);
    text_printf_at(52, 21, "%d", gs.shots_left);
    text_printf_at(20, 22, "%d", gs.gunmen_hit);
    text_printf_at(52, 22, kPercent, gs.hit_rate);
    // Quirk kept: the third row shows the hits again, beside the gunmen missed.
    text_printf_at(20, 23, "%d", gs.gunmen_hit);
    text_printf_at(52, 23, "%d", gs.gunmen_missed);
    prompt_and_clear();

    show_entry(show_fight_lines, 29);
    text_printf_at(20, 20, "%d", gs.enemy_shots);
    text_printf_at(20, 21, "%d", gs.player_hits_taken);
    // The enemy's rate is hits taken per enemy shot, with the same guard against a zero divisor.
    if (gs.enemy_shots == 0) {
        text_printf_at(52, 21, "%s", kZeroPercent);
    } else {
        text_printf_at(52, 21, kPercent,
                       static_cast<int16_t>(static_cast<uint16_t>(100 * gs.player_hits_taken) /
                                            static_cast<uint16_t>(gs.enemy_shots)));
    }
    prompt_and_clear();
}

// Chooses remarks from the figures of the bout just shown. A hit rate of 15 to 25 inclusive gets
// the single middle page, and lower or higher rates get a series. The two later tests are
// independent, so their pages can follow any of these.
void show_bout_comments() {
    if (gs.hit_rate < 15) {
        for (int16_t n = 30; n <= 34; ++n) show_entry(show_fight_page, n);
    } else if (gs.hit_rate > 25) {
        for (int16_t n = 35; n <= 37; ++n) show_entry(show_fight_page, n);
    } else {
        show_entry(show_fight_page, 43);
    }
    if (gs.player_hits_taken > 9) show_entry(show_fight_page, 44);
    // Out of the 60 shots, fewer than 5 left means at least 56 were fired.
    if (gs.shots_left < 5)
        for (int16_t n = 38; n <= 41; ++n) show_entry(show_fight_page, n);
}

}  // namespace

// The viewer's exit status carries no meaning for the game; a viewer that cannot be started is
// reported by the command processor.
void run_viewer(const char* command_line) { run_command(command_line); }

void scene_preview() {
    clear_screens();
    set_text_attr(7);
    show_entry(show_intro_page, 1);

    music_mimi();
    // Stays in force for every picture of this scene and is put back to 0 before the viewer
    // starts.
    gs.palette_choice = -1;  // the picture's own palette
    portrait("maria1.pex");
    show_entry(show_intro_page, 2);
    clear_story_area();
    portrait("maria3a.pex");
    show_entry(show_intro_page, 3);
    clear_story_area();

    music_anj2();
    portrait("anj1.pex");
    show_entry(show_intro_page, 4);
    clear_story_area();
    portrait("anj3a.pex");
    show_entry(show_intro_page, 5);
    clear_story_area();

    music_yulia();
    portrait("yulia1.pex");
    show_entry(show_intro_page, 6);
    show_entry(show_intro_page, 7);
    clear_story_area();

    music_sayaka();
    portrait("anna1.pex");
    show_entry(show_intro_page, 8);
    show_entry(show_intro_page, 9);
    clear_story_area();

    music_cuzco();
    // The four portraits shown singly before now appear together, two above and two below.
    show_picture_reveal(96, 2, "maria1.pex", 0);
    show_picture_reveal(306, 2, "anj1.pex", 0);
    show_picture_reveal(65, 187, "yulia1.pex", 0);
    show_picture_reveal(301, 187, "anna1.pex", 0);
    // Clears the strip under the lower pictures before the last two pages are shown.
    clear_graphics_rect(48, 346, 544, 399);
    show_entry(show_intro_page, 10);
    show_entry(show_intro_page, 11);

    gs.text_colour = 0;
    gs.palette_choice = 0;
    open_text_window();
    run_viewer(kPreviewCommand);
    close_window();
    show_main_menu();
}

void scene_staff() {
    clear_screens();
    set_text_attr(7);
    music_pelmon();
    // Each number is a page, and its case runs before the page appears, so music and picture
    // changes come ahead of their text. Pages without a case leave the current picture standing;
    // for example, the one revealed at 17 stays through 22.
    for (int16_t n = 13; n <= 41; ++n) {
        switch (n) {
            case 16: show_picture_reveal(211, 106, "pelmon1.pex", 1); break;
            case 17:
                // A wipe names the same position and file as the reveal it undoes, so changing one
                // means changing the other.
                erase_picture_wipe(211, 106, "pelmon1.pex");
                show_picture_reveal(211, 106, "tusi1.pex", 1);
                break;
            case 23: erase_picture_wipe(211, 106, "tusi1.pex"); break;
            case 31: music_cuzco(); break;
            case 34: show_picture_reveal(216, 106, "flio1c.pex", 1); break;
            case 36:
                erase_picture_wipe(216, 106, "flio1c.pex");
                // Leaves the picture area empty for 60 retraces, about a second, between the old
                // picture and the new music.
                wait_ticks(kStaffPause);
                music_mimi();
                show_picture_reveal(216, 102, "maria1.pex", 1);
                break;
            case 40:
                erase_picture_wipe(216, 102, "maria1.pex");
                show_picture_reveal(216, 102, "maria3a.pex", 1);
                break;
            default: break;
        }
        show_entry(show_intro_page, n);
    }
    run_viewer(kStaffCommand);
    close_window();
    show_main_menu();
}

// Plays bouts until the player declines another. The opening music covers the sheet building and
// the two introductory pages and is stopped before the first bout. Results pass from run_bout to
// the result and comment pages through gs.
void shooting_series() {
    gs.gallery_mode = 9;
    music_combat2();
    build_gunfight_sheet();
    show_entry(show_same_page, 66);
    show_entry(show_same_page, 67);
    sound_driver_call(gs.current_music, MUSIC_MODE_STOP);
    for (;;) {
        run_bout(gs.palette_choice);
        // This page appears only when the kills reach the quota; the figures and remarks follow
        // either way.
        if (gs.bout_kills >= gs.bout_quota) show_entry(show_fight_page, 27);
        show_bout_results();
        show_bout_comments();
        show_entry(show_same_lines, 65);
        ask_yes_no();
        // Clears the question before the answer is tested, so both the next round's page and the
        // farewell page start on an empty text screen.
        clear_text_screen();
        if (gs.answer_yes != 1) break;
        show_entry(show_fight_page, 25);
    }
    show_entry(show_fight_page, 26);
}

void scene_shooting() {
    clear_screens();
    shooting_series();
    close_window();
    show_main_menu();
}

void scene_casino() {
    clear_screens();
    run_casino_hall();
    graphics_screen(3, 0, 1, 0x21);
    // Covers the whole 640 by 400 screen, so nothing the casino drew there remains when the main
    // menu is drawn again.
    clear_graphics_rect(0, 0, 639, 399);
    graphics_screen(3, 0, 0, 1);
    close_window();
    show_main_menu();
}

}  // namespace game
