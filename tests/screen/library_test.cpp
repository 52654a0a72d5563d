// Starting the screen library: the engine's window state starts with it.
#include "screen/library.h"

#include <gtest/gtest.h>

#include "shell/state/game_state.h"
#include "ui/window.h"
#include "support/test_machine.h"

namespace game {
namespace {

TEST(ScreenLibrary, StartsWithNoCurrentWindowAndNoneActive) {
    pc98::testing::TestMachine t;
    Window some_window{};
    gs.current_window = &some_window;
    gs.window_active = 1;
    screen_library_begin(25, 1);
    EXPECT_EQ(gs.current_window, nullptr);
    EXPECT_EQ(gs.window_active, 0);
    screen_library_end();
}

}  // namespace
}  // namespace game
