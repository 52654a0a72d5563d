/*
 * Shows scenario text in the window and waits for the player to go on. A trigger picks the file
 * and the starting position, then show_text_entry writes the entry numbered in `gs.text_entry`;
 * the page variants also wait at the prompt and clear the window. These settings travel in the
 * shared `gs` fields, so the entry number must be set before a trigger runs, as show_entry does.
 */
#include "scenario/text_window.h"

#include <span>
#include <string_view>

#include "machine/machine.h"
#include "machine/sjis.h"
#include "scenario/text_reader.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"

namespace game {

namespace {

// Cursor to row 24 (or 25), column 77 as the console counts, blinking yellow, "▼", normal again.
constexpr std::string_view kPrompt = pc98::sjis<"\x1B[24;77H\x1B[5;33m▼\x1B[0m">;
constexpr std::string_view kPromptLastRow = pc98::sjis<"\x1B[25;77H\x1B[5;33m▼\x1B[0m">;

constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kDosWriteHandle = 0x40, kDosKeyStatus = 0x0B, kDosFlushKeys = 0x0C;
constexpr uint16_t kStandardOutput = 1;

const char* const kFightFile = "fight.tx";
const char* const kSameFile = "same.tx";
const char* const kIntroFile = "shoukai.tx";

// printf("%s", s): through the standard output handle, so the console performs the sequences.
void write_standard_output(std::string_view s) {
    pc98::Machine& m = pc98::machine();
    static const char key = 0;  // identifies this buffer on every machine
    // DOS takes the text by segment and offset, so it is copied into the machine's own memory
    // first. Either prompt is 21 bytes of Shift-JIS, which fits in the 64.
    const pc98::FarPtr buffer = m.alloc_conventional_once(&key, 64);
    m.write_block(buffer, std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    pc98::Regs r;
    r.set_ah(kDosWriteHandle);
    r.bx = kStandardOutput;
    r.cx = static_cast<uint16_t>(s.size());
    r.ds = buffer.seg;
    r.dx = buffer.off;
    m.int86(kDosInterrupt, r);
}

uint16_t mouse_press_info(uint16_t function) {
    call_mouse_driver(function);
    return mouse_regs.ax;
}

bool key_waiting() {
    pc98::Regs r;
    r.set_ah(kDosKeyStatus);
    pc98::machine().int86(kDosInterrupt, r);
    // DOS answers 0 in AL when no character is waiting; the call does not take the character out
    // of the buffer.
    return r.al() != 0;
}

void flush_keys() {
    pc98::Regs r;
    r.set_ah(kDosFlushKeys);
    r.set_al(0x02);  // no read after the flush
    pc98::machine().int86(kDosInterrupt, r);
}

void set_text_file(const char* name) {
    // The names are constants; the field is writable only because it starts at a placeholder.
    gs.text_file_name = name;
}

}  // namespace

void open_text_window() {
    gs.text_column = kWindowColumn;
    gs.text_row = kWindowFirstRow;
    // The clearing starts at row 19, one row above the first line of text.
    text_clear_rect(0, kWindowTop, 79, kWindowBottom);
}

void show_window_lines() {
    open_text_window();
    // The row is put back after the entry is shown, so `gs.text_row` is 20 again on return.
    show_text_entry();
}

void show_window_page() {
    show_window_lines();
    prompt_and_clear();
}

void page_prompt() {
    cursor_off();
    write_standard_output(gs.prompt_last_row == 1 ? kPromptLastRow : kPrompt);
    for (;;) {
        // The left button is sampled before the wait and the right one after it. Any nonzero
        // answer counts for the left, but only kButtonDown for the right.
        const uint16_t left = mouse_press_info(kLeftPressInfo);
        wait_ticks(kPromptSampleTicks);
        if (left != 0) {
            wait_ticks(kPromptSampleTicks);
            return;
        }
        if (mouse_press_info(kRightPressInfo) == kButtonDown) {
            wait_ticks(kPromptSampleTicks);
            return;
        }
        if (key_waiting()) {
            // Emptying the keyboard buffer keeps the key from reaching whatever reads input next.
            flush_keys();  // the key only ends the wait
            return;
        }
    }
}

void prompt_and_clear() {
    page_prompt();
    // This removes the prompt mark too: the console counts rows from 1, so its row 24 is row 23
    // here, inside the window.
    text_clear_rect(0, kWindowTop, 79, kWindowBottom);
}

void prompt_and_clear_low() {
    // The flag is raised only around this prompt; left at 1, it would send later prompts to the
    // last row as well.
    gs.prompt_last_row = 1;
    page_prompt();
    // Only rows 22 to 24 are cleared, so text in the upper part of the window stays.
    text_clear_rect(0, kLowerFirstRow, 79, kWindowBottom);
    gs.prompt_last_row = 0;
}

void show_fight_page() {
    set_text_file(kFightFile);
    show_window_page();
}

void show_fight_lines() {
    set_text_file(kFightFile);
    show_window_lines();
}

void show_same_page() {
    set_text_file(kSameFile);
    show_window_page();
}

void show_same_lines() {
    set_text_file(kSameFile);
    show_window_lines();
}

void show_same_low() {
    set_text_file(kSameFile);
    // Sets the position itself instead of calling open_text_window, which would clear the lines
    // above. The entry starts at row 22 under whatever is already shown.
    gs.text_column = kWindowColumn;
    gs.text_row = kLowerFirstRow;
    show_text_entry();
}

void show_intro_page() {
    set_text_file(kIntroFile);
    show_window_page();
}

void show_entry(void (*trigger)(), int16_t entry) {
    gs.text_entry = entry;
    trigger();
}

}  // namespace game
