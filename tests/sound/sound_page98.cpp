// A small program for the end-to-end test: a text page, music that plays and music the driver
// refuses, and the sound switch, on the machine pc98run gives it.
#include <array>
#include <vector>

#include "host/boot.h"
#include "scenario/text_window.h"
#include "screen/library.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"
#include "sound/music.h"

namespace {

int scenes(int, char**) {
    game::screen_library_begin(25, 1);
    std::vector<char> path(game::kTextPathBytes, ' ');
    std::array<char, 66> placeholder{};
    placeholder.fill(' ');
    placeholder[65] = '\0';
    game::gs.text_path = path.data();
    game::gs.current_music = placeholder.data();
    game::gs.text_file_name = placeholder.data();
    game::gs.text_line_size = 80;
    game::gs.sound_on = 1;
    game::gs.text_colour = 6;

    game::music_or_main();
    game::gs.text_entry = 1;
    game::show_same_page();
    game::music_pelmon();  // not in the directory: refused, with its page
    game::toggle_sound();  // off
    game::toggle_sound();  // on: the refused file again
    game::gs.text_entry = 2;
    game::show_same_lines();
    game::wait_ticks(30);  // time for the script to look
    game::screen_library_end();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc98::run(argc, argv, scenes); }
