// The game's start for in-process flow tests: the library's and the shell's variables as a new
// run of the program finds them, then the screen library begun and the shell's start-up done.
// The opening text and the random table are left to the test.
#pragma once

#include <string>

#include "screen/keyboard.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "shell/windows.h"
#include "ui/input.h"
#include "ui/window.h"

namespace game::testing {

// A .tx file whose entry n holds the one line "<tag><n>".
inline std::string tx_file(char tag, int entries) {
    std::string s;
    for (int n = 1; n <= entries; ++n) s += "\xff\r\n" + std::string(1, tag) + std::to_string(n) + "\r\n";
    return s;
}

inline void start_shell() {
    text_state = TextState{};
    driver_present = pointer_shown = mask_dialect = 0;
    key_queue_count = 0;
    gs = GameState{};
    yes_no_window.cancel_key = kKeyEsc;
    screen_library_begin(25, 1);
    init_state();
    init_screens();
}

}  // namespace game::testing
