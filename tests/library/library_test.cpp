// Library start-up and shutdown: the function keys and the display modes.
#include <gtest/gtest.h>

#include "screen/library.h"
#include "screen/text.h"
#include "support/test_machine.h"

namespace game {
namespace {

using pc98::Machine;
using pc98::testing::TestMachine;

// Takes bytes from the head of the ring buffer until its count is zero, wrapping the head at the
// buffer's size. This empties the machine's own keyboard state, so the next call returns just what
// later key presses sent.
std::vector<uint8_t> drain(Machine& m) {
    std::vector<uint8_t> out;
    auto& k = m.state().keyboard;
    while (k.count) {
        out.push_back(k.buffer[k.head]);
        k.head = static_cast<uint16_t>((k.head + 1) % k.buffer.size());
        --k.count;
    }
    return out;
}

struct KeyCase {
    Machine::Key key;
    bool shift, ctrl;
    std::vector<uint8_t> sends;
};

TEST(FunctionKeys, SendTheLibrarysCodesWhileItRunsAndTheOldOnesAfter) {
    TestMachine t;
    Machine& m = t.machine;
    m.key_press(Machine::Key::F3, false, false);
    const std::vector<uint8_t> before = drain(m);
    // If F3 sent nothing here, the closing comparison with these bytes would also pass for a dead
    // key.
    ASSERT_FALSE(before.empty());

    screen_library_begin(25, 1);
    using K = Machine::Key;
    // Function keys send 0xFF and a second byte. The values fit one run of fifteen keys (F1-F10,
    // then vf1-vf5) per modifier, from 0x41 plain, 0x50 with shift and 0x5F with ctrl: ctrl+vf2
    // has index 11, so 0x5F + 11 = 0x6A.
    const KeyCase kCases[] = {
        {K::F3, false, false, {0xFF, 0x43}}, {K::F10, true, false, {0xFF, 0x59}}, {K::F1, false, true, {0xFF, 0x5F}},
        {K::Vf1, false, false, {0xFF, 0x4B}}, {K::Vf5, true, false, {0xFF, 0x5E}}, {K::Vf2, false, true, {0xFF, 0x6A}},
        {K::RollUp, false, false, {0x19}},   {K::Up, false, false, {0x1E}},       {K::Home, true, false, {0x0B}},
        {K::Help, false, false, {0x01}},     {K::Del, false, false, {0x7F}},
    };
    for (const KeyCase& c : kCases) {
        m.key_press(c.key, c.shift, c.ctrl);
        EXPECT_EQ(drain(m), c.sends) << static_cast<int>(c.key);
    }
    screen_library_end();
    m.key_press(Machine::Key::F3, false, false);
    EXPECT_EQ(drain(m), before);
    m.key_press(Machine::Key::Vf1, false, false);
    EXPECT_TRUE(drain(m).empty()) << "vf1 sends nothing again";
}

TEST(FunctionKeys, DosBefore330KeepsTheExtraKeysUntouched) {
    TestMachine t(pc98::MachineConfig{.dos_minor = 10});
    Machine& m = t.machine;
    // A reference, so the checks below read the live table and not an earlier copy.
    auto& extra = m.state().keyboard.extra_keys;
    extra[0][0] = 0x77;  // a marker in key 32 (vf1)
    const uint16_t mode = m.state().keyboard.extra_mode;
    screen_library_begin(25, 1);
    EXPECT_EQ(extra[0][0], 0x77);
    EXPECT_EQ(m.state().keyboard.extra_mode, mode) << "INT DCh CL=0Fh is never called";
    m.key_press(Machine::Key::F3, false, false);
    EXPECT_EQ(drain(m), (std::vector<uint8_t>{0xFF, 0x43})) << "the main table is still set";
    screen_library_end();
    // Checked again because the end could overwrite the table too, when it restores the keys.
    EXPECT_EQ(extra[0][0], 0x77);
}

TEST(Library, EndLeavesTheTextScreenIn25RowsWithTheKeyLineBack) {
    TestMachine t;
    text_state = TextState{};
    // Starts with 20 rows so that the 25 found after the end must come from a change.
    screen_library_begin(20, 1);
    EXPECT_EQ(t.machine.state().console.rows, 20);
    EXPECT_EQ(t.machine.state().console.fkey_line_hidden, 1);
    screen_library_end();
    EXPECT_EQ(t.machine.state().console.rows, 25);
    EXPECT_EQ(t.machine.state().console.fkey_line_hidden, 0);
    EXPECT_EQ(t.machine.state().console.cursor_shown, 1);
}

}  // namespace
}  // namespace game
