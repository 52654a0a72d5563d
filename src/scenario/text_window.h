// The text window at the bottom of the screen (rows 19-24), the triggers scenes call, and the
// blinking page prompt.
#pragma once

#include <cstdint>

namespace game {

inline constexpr int16_t kWindowTop = 19, kWindowBottom = 24;
inline constexpr int16_t kWindowFirstRow = 20, kLowerFirstRow = 22, kWindowColumn = 2;
inline constexpr uint16_t kPromptSampleTicks = 7;  // retraces between button samples

void open_text_window();
void show_window_lines();
void show_window_page();
void page_prompt();
void prompt_and_clear();
void prompt_and_clear_low();

void show_fight_page();
void show_fight_lines();
void show_same_page();
void show_same_lines();
void show_same_low();
void show_intro_page();

// Shows entry `entry` with one of the triggers above: show_entry(show_same_page, 17).
void show_entry(void (*trigger)(), int16_t entry);

}  // namespace game
