// Start-up, the main loop and the way out.
#include <array>

#include "casino/random.h"
#include "machine/machine.h"
#include "machine/sjis.h"
#include "picture/picture.h"
#include "scenario/text_reader.h"
#include "scenario/text_window.h"
#include "screen/command.h"
#include "screen/graphics.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "shell/windows.h"
#include "sound/music.h"
#include "ui/window.h"

namespace game {

namespace {

// Every name pointer starts at a blank placeholder, so it is never null; text_path's receives
// the full paths of the current-directory searches.
constexpr size_t kPlaceholderSpaces = 65;
using Placeholder = std::array<char, kPlaceholderSpaces + 1>;
// Zero-initialised first and then filled up to index 64, so index 65 stays NUL and the result is a
// valid C string of 65 spaces.
constexpr Placeholder blank_placeholder() {
    Placeholder p{};
    for (size_t i = 0; i < kPlaceholderSpaces; ++i) p[i] = ' ';
    return p;
}
Placeholder text_file_placeholder = blank_placeholder();
Placeholder picture_placeholder = blank_placeholder();
Placeholder music_placeholder = blank_placeholder();
std::array<char, kTextPathBytes> text_path_buffer{};

constexpr const char* kMouseMessage = pc98::sjis<"Mouse.comを起動するか、Mouse.sysを組み込んでから再起動してください。">;
constexpr const char* kDirectoryMessage = pc98::sjis<"カレントディレクトリにＯＲＢＡ１．ＥＸＥがありません。　ディレクトリを確認してください。">;
// The game's own program, looked for in the current directory only. On this platform it is
// `orba1`; the message still names it as the player knows it.
constexpr char kProgramName[] = "orba1";
constexpr char kMainMenuPicture[] = "m_menu1.pex";
constexpr char kOpeningTextFile[] = "same.tx";
constexpr uint16_t kFatalMessageTicks = 100;
constexpr uint16_t kOpeningTextTicks = 120;

void clear_whole_graphics() { clear_graphics_rect(0, 0, 639, 399); }

// Usable only once the text screen is up and init_state has run, because quit_game reads
// gs.current_music. The message goes through "%s", so a percent sign in it would be printed and
// not taken as a format.
[[noreturn]] void fatal(int16_t column, const char* message) {
    text_printf_at(column, 10, "%s", message);
    wait_ticks(kFatalMessageTicks);
    quit_game();
    end_program(1);  // quit_game has ended the program already; this tells the compiler so
}

}  // namespace

void clear_text_screen() { text_clear_rect(0, 0, 79, 24); }

// The view port stays on this rectangle after the return; clear_whole_graphics therefore also sets
// it back to the full 640 by 400 screen.
void clear_graphics_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    graphics_view(x1, y1, x2, y2, 0, 255);
    graphics_clear();
}

// Has to run before any code that follows the name pointers: gs starts zero-filled, so until here
// they are null.
void init_state() {
    gs.text_file_name = text_file_placeholder.data();
    gs.picture_name = picture_placeholder.data();
    gs.current_music = music_placeholder.data();
    // NUL fill first, then 65 spaces, so the blank name ends at index 65 whatever the buffer held
    // before.
    text_path_buffer.fill('\0');
    std::fill_n(text_path_buffer.begin(), kPlaceholderSpaces, ' ');
    gs.text_path = text_path_buffer.data();
    quit_confirmed = 0;
    gs.answer_yes = 0;
    gs.text_row = 20;
    gs.line_delay = -1;
    gs.picture_kind = 3;
    gs.sound_on = 1;
    gs.text_line_size = 80;
    gs.text_column = 2;
    gs.text_entry = 1;
    gs.money = 100;
    // The per-game counters and the random table.
    gs.last_press_x = gs.last_press_y = 0;
    gs.shots_fired = gs.gunmen_hit = gs.hit_rate = gs.enemy_shots = 0;
    gs.player_hits_taken = gs.shots_left = gs.gunmen_missed = 0;
    gs.entered_amount = gs.bet_amount = 0;
    gs.crosshair_on = gs.entry_limit_mode = gs.track_pointer = 0;
    gs.left_bunny_clicks = gs.right_bunny_clicks = 0;
    gs.roulette_number = gs.chip_column = gs.raid_happened = gs.calculator_exit = 0;
    gs.shot_pending = gs.magazine_shots = gs.target_position = gs.damage_count = 0;
    gs.bout_quota = gs.bout_kills = 0;
    gs.gallery_mode = 0;
    gs.random_table.fill(0);
}

// The clear comes last, after the graphics mode and colours are set, so that it acts on the screen
// the game will draw on.
void init_screens() {
    gs.picture_kind = 3;
    gs.palette_choice = 0;
    gs.picture_effect = 0;
    cursor_off();
    hide_pointer();
    clear_text_screen();
    cache_mode = 0;
    open_text_window();
    graphics_screen(3, 0, 0, 1);
    graphics_color(0, 0, 7, 2);
    clear_whole_graphics();
}

// Leaves text_row at 6, text_line_size at 81 and text_column at 0; only the colour is put back
// here, and orba1_main resets the other three.
void show_opening_text() {
    gs.text_colour = 6;
    gs.text_row = 6;
    gs.text_line_size = 81;
    gs.text_column = 0;
    gs.text_file_name = kOpeningTextFile;
    gs.text_entry = 1;
    show_text_entry();
    wait_ticks(kOpeningTextTicks);
    gs.text_colour = 0;
}

// The generator is seeded with the seconds of the current time, read just before.
void fill_random_table() {
    read_time_of_day();
    RandomGenerator generator(gs.time_of_day[2]);
    for (int16_t& entry : gs.random_table) {
        int16_t v;
        // Draws at or above the limit are thrown away and not folded back by a remainder, which
        // would favour some values: 889 is kept, 890 is drawn again.
        do v = generator.next();
        while (v >= kRandomLimit);
        entry = v;
    }
}

// Leaves the pointer hidden; the caller shows it again once its own drawing is done, as
// show_main_menu does after the picture.
void clear_screens() {
    hide_pointer();
    clear_text_screen();
    clear_whole_graphics();
}

void show_main_menu() {
    clear_screens();
    set_arrow_pointer();
    gs.picture_kind = 10;
    gs.picture_transparent = 0;
    gs.picture_effect = 0;
    show_picture_at(128, 54, kMainMenuPicture);
    show_pointer();
    // Both flags are cleared so that an earlier question or close request does not carry over into
    // the menu's next run.
    quit_confirmed = 0;
    gs.close_requested = 0;
}

// The menu is drawn once, before the loop. Later passes only call music_or_main and run the window
// again, so a handler that draws over the menu must call show_main_menu itself.
void main_loop() {
    show_main_menu();
    for (;;) {
        music_or_main();
        run_window(0, 0, kOpenGame, &main_menu_window);
    }
}

// Takes no arguments because it also serves as the main menu's region handler and the machine's
// close handler. The screen calls must precede screen_library_end, and nothing after end_program
// runs.
void quit_game() {
    sound_driver_call(gs.current_music, MUSIC_MODE_STOP);
    clear_whole_graphics();
    cursor_on();
    screen_library_end();
    end_program(1);
}

int orba1_main(int /*argc*/, char** /*argv*/) {
    // Closing the window ends the game as its own quit does.
    pc98::machine().set_close_handler(quit_game);
    screen_library_begin(25, 1);
    init_state();
    init_screens();
    if (!driver_present) fatal(1, kMouseMessage);
    // The search writes the path it finds into gs.text_path, so init_state must already have
    // pointed that at a buffer of kTextPathBytes. An empty path counts as not found.
    if (!find_in_current_directory(kProgramName, gs.text_path, kTextPathBytes) || gs.text_path[0] == '\0')
        fatal(0, kDirectoryMessage);
    show_opening_text();
    fill_random_table();
    // Puts back the text position and line size that show_opening_text changed, before the text
    // window is opened again.
    gs.text_row = 20;
    gs.text_line_size = 80;
    gs.music_playing = 0;
    gs.sound_on = 1;
    open_text_window();
    gs.text_line_size = 80;
    gs.picture_effect = 0;
    gs.text_column = 2;
    gs.money = 100;
    main_loop();
}

}  // namespace game
