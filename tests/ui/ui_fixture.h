// A started screen library on a headless machine, and input scheduled at given retraces through
// the host's retrace hook, so that a window can be driven while run_window blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/dump.h"
#include "screen/keyboard.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "shell/state/game_state.h"
#include "support/test_machine.h"
#include "ui/window.h"

namespace game::testing {

// Thrown from the retrace hook when a test runs past its time: a window that never closes.
struct Timeout : std::runtime_error {
    Timeout() : std::runtime_error("the window did not end in time") {}
};

class UiTest : public ::testing::Test {
protected:
    pc98::testing::TestMachine t;
    pc98::Machine& m = t.machine;
    std::multimap<uint64_t, std::function<void()>> events;
    uint64_t deadline = 0;
    bool buzzer_heard = false;

    void SetUp() override {
        screen_library_begin(25, 1);
        gs.close_requested = 0;
        gs.pending_handler = nullptr;
        gs.insert_mode = 0;
        key_queue_count = 0;
        m.mouse_move(630, 390);
        deadline = m.retraces() + 3000;
        t.host.set_retrace_hook([this](pc98::Machine& mm) {
            if (mm.state().clock.buzzer_on) buzzer_heard = true;
            const uint64_t now = mm.retraces();
            while (!events.empty() && events.begin()->first <= now) {
                auto f = std::move(events.begin()->second);
                events.erase(events.begin());
                f();
            }
            if (now > deadline) throw Timeout();
        });
    }
    void TearDown() override { t.host.set_retrace_hook(nullptr); }

    uint64_t now() const { return m.retraces(); }
    // Runs f at `delay` retraces from now.
    void at(uint64_t delay, std::function<void()> f) { events.emplace(now() + delay, std::move(f)); }
    void press(uint64_t delay, int x, int y, int button = 0) {
        at(delay, [this, x, y, button] {
            m.mouse_move(x, y);
            m.mouse_button(button, true);
        });
    }
    void release(uint64_t delay, int button = 0) { at(delay, [this, button] { m.mouse_button(button, false); }); }
    void click(uint64_t delay, int x, int y, int button = 0) {
        press(delay, x, y, button);
        release(delay + 1, button);
    }
    void type(uint64_t delay, std::string bytes) {
        at(delay, [this, bytes] {
            m.key_bytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        });
    }

    // The colour number of a pixel of graphics page 0.
    int pixel(int x, int y) { return pc98::testing::pixel(m, 0, x, y); }
    // Text row as UTF-8, trailing blanks removed.
    std::string row_text(int row) { return pc98::host::text_rows(m.state())[static_cast<size_t>(row)]; }
};

}  // namespace game::testing
