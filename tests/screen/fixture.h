// A headless machine made current for one test, with the screen library's variables reset.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "machine/cp932.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "support/test_machine.h"

namespace game::testing {

struct ScreenMachine : pc98::testing::TestMachine {
    explicit ScreenMachine(const pc98::MachineConfig& config = {}) : TestMachine(config) {
        text_state = TextState{};
        text_state.cursor_visible = 0;  // most tests look at memory, not at the console cursor
        key_queue_count = 0;
        key_bar_enabled = 1;
        in_prefix = handler_pending = 0;
        driver_present = pointer_shown = mask_dialect = 0;
        mouse_regs = {};
    }

    pc98::MachineState& state() { return machine.state(); }

    // The code word and attribute byte of a cell.
    uint16_t code(int x, int y) {
        const size_t at = 2 * static_cast<size_t>(x + 80 * y);
        return static_cast<uint16_t>(state().text[at] | state().text[at + 1] << 8);
    }
    uint8_t attr(int x, int y) { return state().text[pc98::kTextPlaneBytes + 2 * static_cast<size_t>(x + 80 * y)]; }
    void set_code(int x, int y, uint16_t code) {
        const size_t at = 2 * static_cast<size_t>(x + 80 * y);
        state().text[at] = static_cast<uint8_t>(code);
        state().text[at + 1] = static_cast<uint8_t>(code >> 8);
    }

    // Row y as UTF-8, trailing blanks removed.
    std::string row(int y) { return pc98::testing::memory_row(machine, y); }
};

// UTF-8 source text as the Shift-JIS bytes the program writes.
inline std::string sjis(std::string_view utf8) { return pc98::utf8_to_cp932(utf8).value(); }

}  // namespace game::testing
