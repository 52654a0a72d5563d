// The game's window tables: every click region of every window has its handler, and the main
// menu's and the questions' regions start what the player expects of them.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "casino/casino.h"
#include "casino/windows.h"
#include "shell/shell.h"
#include "shell/windows.h"
#include "sound/music.h"

namespace game {
namespace {

struct TableCase {
    const char* name;
    const Window* window;
    // Written out by hand rather than read from the table, so a region added or dropped by mistake
    // shows up; an intended change must be made here too.
    int regions;
};

TEST(WindowTables, EveryRegionOfEveryWindowHasItsHandler) {
    const TableCase cases[] = {
        {"main menu", &main_menu_window, 6},         {"system menu", &system_menu_window, 3},
        {"quit question", &quit_question_window, 2}, {"yes/no question", &yes_no_window, 2},
        {"calculator", &calculator_window, 13},      {"roulette table", &roulette_table_window, 50},
    };
    for (const TableCase& c : cases) {
        // Both checks must stop the test, because the span below trusts the count and the pointer:
        // going on with a wrong one could read outside the table.
        ASSERT_EQ(c.window->hotspot_count, c.regions) << c.name;
        ASSERT_NE(c.window->hotspots, nullptr) << c.name;
        const std::span regions(c.window->hotspots, static_cast<size_t>(c.window->hotspot_count));
        for (size_t i = 0; i < regions.size(); ++i)
            EXPECT_NE(regions[i].handler, nullptr) << c.name << " region " << i << " does nothing when clicked";
    }
}

// Only addresses are compared and no handler is run, so quit_game and quit_yes can be listed
// without ending the test program.
TEST(WindowTables, NamedRegionsCallTheirOperations) {
    struct Case {
        const Window* window;
        // The position in the window's table, so reordering the regions breaks these cases even
        // when each keeps its handler. It must stay below the window's count: 49 is the last of
        // the roulette table's 50.
        int index;
        Handler handler;
        const char* what;
    };
    const Case cases[] = {
        {&main_menu_window, 0, scene_preview, "preview"},    {&main_menu_window, 1, scene_shooting, "shooting"},
        {&main_menu_window, 2, run_horse_race, "race"},      {&main_menu_window, 3, scene_casino, "casino"},
        {&main_menu_window, 4, quit_game, "quit"},           {&main_menu_window, 5, scene_staff, "staff"},
        {&system_menu_window, 0, toggle_sound, "sound"},     {&system_menu_window, 1, confirm_quit, "quit"},
        {&system_menu_window, 2, close_window, "back"},      {&quit_question_window, 0, quit_yes, "yes"},
        {&quit_question_window, 1, close_window, "no"},      {&yes_no_window, 0, answer_yes_handler, "yes"},
        {&yes_no_window, 1, close_window, "no"},             {&calculator_window, 10, confirm_entry, "enter"},
        {&calculator_window, 11, delete_digit, "delete"},    {&roulette_table_window, 49, right_bunny_region, "bunny"},
    };
    // The index is not checked here; the counts it relies on are those of the test above.
    for (const Case& c : cases) EXPECT_EQ(c.window->hotspots[c.index].handler, c.handler) << c.what;
}

}  // namespace
}  // namespace game
