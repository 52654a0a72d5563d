// A headless machine made current for one test, with the screen library's variables reset.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/headless_host.h"
#include "machine/cp932.h"
#include "machine/machine.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/text.h"

namespace game::testing {

struct ScreenMachine {
    pc98::host::HeadlessHost host{pc98::host::HeadlessOptions{}};
    pc98::Machine machine;

    explicit ScreenMachine(const pc98::MachineConfig& config = {}) : machine(config, host) {
        pc98::set_current_machine(&machine);
        text_state = TextState{};
        text_state.cursor_visible = 0;  // most tests look at memory, not at the console cursor
        key_queue_count = 0;
        key_bar_enabled = 1;
        in_prefix = handler_pending = 0;
        driver_present = pointer_shown = mask_dialect = 0;
        mouse_regs = {};
    }
    ~ScreenMachine() { pc98::set_current_machine(nullptr); }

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
    std::string row(int y) {
        std::array<uint16_t, 80> codes;
        for (int x = 0; x < 80; ++x) codes[static_cast<size_t>(x)] = code(x, y);
        std::string s = pc98::cells_row_to_utf8(codes);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    void retraces(uint64_t n) {
        const uint64_t until = machine.retraces() + n;
        while (machine.retraces() < until) machine.idle();
    }
};

// UTF-8 source text as the Shift-JIS bytes the program writes.
inline std::string sjis(std::string_view utf8) { return pc98::utf8_to_cp932(utf8).value(); }

}  // namespace game::testing
