// The key queue, console polling with its look-ahead, SHIFT translations, function-key pairs,
// Shift-JIS pairs joined, the hooks.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "screen/library.h"

namespace game {
namespace {

using pc98::Machine;
using testing::ScreenMachine;
using testing::sjis;

// Feeds keys in at two places, the machine's keyboard buffer and the library's own queue, and
// checks what the reading functions make of them. Reads empty the queue first and then go to the
// machine, where SHIFT is translated, function-key pairs are dropped and Shift-JIS pairs are
// joined. Polling returns at once with a value for "no key", whereas read_key goes on until it has
// one. The queue and its flags are globals that ScreenMachine resets, so a test or case that needs
// a fresh start builds its own.
void type(Machine& m, std::vector<uint8_t> bytes) { m.key_bytes(bytes); }

TEST(KeyQueue, LastPushedIsReadFirst) {
    ScreenMachine t;
    EXPECT_EQ(push_key('b'), 0);
    EXPECT_EQ(push_key('a'), 0);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 'b');
    // A two-byte code takes two entries, hence the count of 2. The low byte goes in first so that
    // the high byte, on top, comes out first.
    EXPECT_EQ(push_key(0x889F), 0);
    EXPECT_EQ(key_queue_count, 2);
    EXPECT_EQ(read_key(), 0x889F) << "a two-byte code comes back whole";
    EXPECT_EQ(key_available(), 0);
}

TEST(KeyQueue, RefusesWhenFull) {
    struct Case { uint16_t already; uint16_t code; int16_t result; uint16_t count_after; };
    // The queue holds 256 entries. With 255 taken, 889Fh is refused with 1, yet the count still
    // rises to 256 because its low byte has used the last entry.
    const Case kCases[] = {
        {0, 'x', 0, 1}, {255, 'x', 0, 256}, {256, 'x', 1, 256},
        {254, 0x889F, 0, 256}, {255, 0x889F, 1, 256}, {256, 0x889F, 1, 256},
    };
    for (const Case& c : kCases) {
        ScreenMachine t;
        for (uint16_t i = 0; i < c.already; ++i) ASSERT_EQ(push_key('.'), 0);
        EXPECT_EQ(push_key(c.code), c.result) << c.already << " + " << c.code;
        EXPECT_EQ(key_queue_count, c.count_after) << c.already << " + " << c.code;
    }
    ScreenMachine t;
    for (int i = 0; i < 255; ++i) push_key('.');
    push_key(0x889F);
    EXPECT_EQ(read_key_raw(), 0x9F) << "with one entry free the low byte is kept, the high byte refused";
}

TEST(KeyQueue, PushedStringIsTypedInOrder) {
    ScreenMachine t;
    const char* text = "ok";
    // Pushed from the last character to the first, since the queue gives back the newest entry
    // first.
    for (int i = 1; i >= 0; --i) push_key(static_cast<uint8_t>(text[i]));
    EXPECT_EQ(poll_key(), 'o');
    EXPECT_EQ(poll_key(), 'k');
    EXPECT_EQ(poll_key(), 0);
}

struct ShiftCase { uint8_t code; bool shift; uint8_t want; };

// The rows with SHIFT that keep their code show that only certain codes are translated: 0Ah, the
// letter 41h and the katakana byte B1h pass through. The last three rows show that nothing changes
// without SHIFT.
constexpr ShiftCase kShiftCases[] = {
    {0x08, true, 0x0E}, {0x09, true, 0x0F}, {0x0D, true, 0x04}, {0x12, true, 0x02},
    {0x17, true, 0x11}, {0x19, true, 0x17}, {0x1A, true, 0x18}, {0x1B, true, 0x10},
    {0x1C, true, 0x13}, {0x1D, true, 0x14}, {0x1E, true, 0x15}, {0x1F, true, 0x16},
    {0x7F, true, 0x03}, {0x0A, true, 0x0A}, {0x41, true, 0x41}, {0xB1, true, 0xB1},
    {0x0D, false, 0x0D}, {0x7F, false, 0x7F}, {0x1E, false, 0x1E},
};

// Each case typed on a machine of its own, then taken by `take`.
void expect_shift_translations(uint16_t (*take)()) {
    for (const ShiftCase& c : kShiftCases) {
        ScreenMachine t;
        // SHIFT is set before the byte is typed and stays held while `take` reads it.
        t.machine.set_modifiers(c.shift, false);
        type(t.machine, {c.code});
        EXPECT_EQ(take(), c.want) << int{c.code} << (c.shift ? " with SHIFT" : "");
    }
}

TEST(ShiftTranslation, PolledKeys) { expect_shift_translations(poll_key); }

TEST(ShiftTranslation, KeysReadWhileWaiting) { expect_shift_translations(read_key); }

TEST(ShiftTranslation, SpecialKeysThroughTheLibrarysKeyTable) {
    ScreenMachine t;
    // Special keys get their codes from the table installed here, so this has to come before the
    // first key_press.
    install_function_keys();
    struct Case { Machine::Key key; bool shift; uint16_t want; };
    // The shifted results agree with kShiftCases: Up gives 1Eh, which SHIFT turns into 15h.
    const Case kCases[] = {
        {Machine::Key::Up, true, 0x15}, {Machine::Key::Return, true, 0x04}, {Machine::Key::Del, true, 0x03},
        {Machine::Key::Up, false, 0x1E}, {Machine::Key::RollUp, false, 0x19}, {Machine::Key::Help, false, 0x01},
    };
    for (const Case& c : kCases) {
        t.machine.key_press(c.key, c.shift, false, /*scripted=*/true);
        EXPECT_EQ(poll_key(), c.want) << static_cast<int>(c.key);
        t.retraces(1);  // the scripted SHIFT is let go
    }
}

TEST(ShiftTranslation, ScriptedShiftHeldAfterManyKeys) {
    ScreenMachine t;
    install_function_keys();
    // 70000 is 4464 past 65536, so a byte count cut to 16 bits would no longer match this one.
    t.state().keyboard.bytes_read = 70000;  // a long session: more bytes than 16 bits count
    t.machine.key_press(Machine::Key::Up, true, false, /*scripted=*/true);
    t.retraces(2);  // retraces pass before the program reads the key
    EXPECT_EQ(poll_key(), 0x15);
}

TEST(FunctionKeys, PairIsConsumedAndNothingReachesTheWindow) {
    ScreenMachine t;
    install_function_keys();
    t.machine.key_press(Machine::Key::F3, false, false);
    // A function key arrives as two bytes, and both have to be taken together or the second would
    // be read as a key of its own.
    ASSERT_EQ(t.state().keyboard.count, 2);
    EXPECT_EQ(poll_console_key(), -1);
    EXPECT_EQ(t.state().keyboard.count, 0) << "both bytes were read";
    EXPECT_EQ(key_queue_count, 0);
    EXPECT_EQ(in_prefix, 0);

    t.machine.key_press(Machine::Key::F10, true, false);
    type(t.machine, {'z'});
    // A poll that meets a pair answers 0 and does not look further; the 'z' behind it waits for
    // the next poll.
    EXPECT_EQ(poll_key(), 0) << "SHIFT+f10 vanishes";
    EXPECT_EQ(poll_key(), 'z');

    // A waiting read drops the pair and goes on to the next key.
    t.machine.key_press(Machine::Key::F1, false, false);
    type(t.machine, {'q'});
    EXPECT_EQ(read_key(), 'q');

    // So does a pair pushed back into the queue.
    push_key(0x41);
    push_key(0xFF);
    push_key('w');
    type(t.machine, {'e'});
    EXPECT_EQ(read_key_raw(), 'w');
    EXPECT_EQ(read_key_raw(), 'e');
    EXPECT_EQ(key_queue_count, 0);
}

TEST(ConsoleKeys, LookAheadKeepsTheKeyForReadKey) {
    ScreenMachine t;
    EXPECT_EQ(poll_console_key(), -1);
    EXPECT_EQ(key_available(), 0);
    type(t.machine, {'k'});
    // Looking ahead moves the key from the machine's buffer into the queue, as the two counts
    // below show, so read_key has to try the queue first.
    EXPECT_EQ(key_available(), 1);
    EXPECT_EQ(key_queue_count, 1);
    EXPECT_EQ(t.state().keyboard.count, 0);
    EXPECT_EQ(read_key(), 'k');
}

TEST(ConsoleKeys, ShiftJisPairsArriveAsOneCode) {
    ScreenMachine t;
    const std::string text = sjis("亜a");
    t.machine.key_bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(poll_key(), 0x889F);
    EXPECT_EQ(poll_key(), 'a');
    type(t.machine, {0xE0, 0x40});
    EXPECT_EQ(read_key(), 0xE040);
}

TEST(ConsoleKeys, PendingHandlerComesFirst) {
    ScreenMachine t;
    type(t.machine, {'a'});
    // Set after 'a' is typed, to show that the handler overtakes a key already waiting. Reading it
    // clears the flag, so one request gives one kHandlerKey.
    handler_pending = 1;
    EXPECT_EQ(read_key(), kHandlerKey);
    EXPECT_EQ(handler_pending, 0);
    EXPECT_EQ(read_key(), 'a');
}

TEST(Hooks, DefaultsAndTheEmptyKeyBar) {
    ScreenMachine t;
    // ScreenMachine's constructor body does not set the hooks, so a test that replaces one has to
    // put it back for these checks to hold.
    EXPECT_EQ(key_poll_hook, &poll_key);
    EXPECT_EQ(mouse_poll_hook, &poll_mouse);
    type(t.machine, {'h'});
    EXPECT_EQ(key_poll_hook(), 'h');
    // Without a key bar a redraw has nothing to draw and a click hits no key, which is reported as
    // 0.
    set_key_bar(nullptr);
    refresh_key_bar();
    EXPECT_EQ(key_bar_click(10, 390), 0);
}

TEST(ShiftState, ReportsShiftAndCtrl) {
    ScreenMachine t;
    t.machine.set_modifiers(true, true);
    EXPECT_EQ(shift_state(), 0x11);
    t.machine.set_modifiers(false, false);
    EXPECT_EQ(shift_state(), 0x00);
}

}  // namespace
}  // namespace game
