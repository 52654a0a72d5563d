// The text window, its triggers and the blinking page prompt.
#include "scenario/scenario_fixture.h"

namespace game::testing {
namespace {

// In a PC-98 attribute byte the top three bits are green, red and blue: C3h is 1100 0011, green
// and red for yellow, then bit 1 for blink and bit 0 for shown.
constexpr uint8_t kBlinkingYellow = 0xC3;

// A prompt returns only once it has ended, so input that must come in the middle of one is given
// from a retrace hook.
class Prompt : public ScenarioTest {
protected:
    // MS-DOS function 0Bh only reports whether a byte waits and does not take it, so asking leaves
    // the buffer as it was.
    bool key_waiting() {
        pc98::Regs r;
        r.set_ah(0x0B);
        machine().int86(0x21, r);
        return r.al() != 0;
    }
    // Runs `f` with a hook that acts at retrace `at` after the start.
    template <typename F>
    uint64_t timed(F f, uint64_t at = 0, std::function<void()> act = {}) {
        const uint64_t start = retraces();
        // This takes the place of a hook set earlier. An empty `act` is skipped, so `timed(f)`
        // just counts.
        host().set_retrace_hook([&, start](pc98::Machine& m) {
            if (act && m.retraces() == start + at) act();
        });
        f();
        // The hook refers to this call's locals and must not outlive them.
        host().set_retrace_hook(nullptr);
        return retraces() - start;
    }
};

TEST_F(Prompt, AHeldLeftButtonEndsItAtTheFirstSample) {
    machine().mouse_button(0, true);
    EXPECT_EQ(timed(page_prompt), 14u);  // the sample's 7 retraces, then 7 more
    // The mark is full-width and fills columns 76 and 77, hence two attribute checks. The blank
    // cells before it are one byte each, so byte 76 is column 76.
    EXPECT_EQ(row(23).substr(76), "▼");
    EXPECT_EQ(attr(76, 23), kBlinkingYellow);
    EXPECT_EQ(attr(77, 23), kBlinkingYellow);
    EXPECT_EQ(text_state.cursor_visible, 0);
}

TEST_F(Prompt, AHeldRightButtonEndsItAtTheFirstSample) {
    machine().mouse_button(1, true);
    EXPECT_EQ(timed(page_prompt), 14u);
}

TEST_F(Prompt, AKeyEndsItAndIsGoneFromTheDosBuffer) {
    const uint8_t a = 'a';
    machine().key_bytes(std::span(&a, 1));
    // Without this, finding the buffer empty afterwards would prove nothing.
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(timed(page_prompt), 7u);
    EXPECT_FALSE(key_waiting());
}

TEST_F(Prompt, WaitsUntilAClickComesAndSamplesEverySevenRetraces) {
    // The left button is sampled at 0, 7, ..., 35, each sample followed by its 7 retraces: a
    // press at 30 is seen by the sample at 35 and the prompt ends at 49.
    const uint64_t took = timed(page_prompt, 30, [&] { machine().mouse_button(0, true); });
    EXPECT_EQ(took, 49u);
    // A button still held would itself end the next prompt at 14, the figure expected of the key.
    machine().mouse_button(0, false);
    const uint8_t k = 'k';
    // A key has no closing wait: typed at 10, it ends the prompt at the next multiple of 7.
    EXPECT_EQ(timed(page_prompt, 10, [&] { machine().key_bytes(std::span(&k, 1)); }), 14u);
    EXPECT_FALSE(key_waiting());
}

TEST_F(Prompt, PromptAndClearBlanksTheWholeWindow) {
    fill_rows(18, 24, '#');
    machine().mouse_button(0, true);
    prompt_and_clear();
    EXPECT_EQ(row(18), std::string(80, '#'));
    for (int y = 19; y <= 24; ++y) EXPECT_EQ(row(y), "") << y;
}

TEST_F(Prompt, TheLowVariantPromptsOnTheLastRowAndBlanksOnlyRowsTwentyTwoOn) {
    fill_rows(19, 24, '#');
    std::string row23, row24;
    host().set_retrace_hook([&](pc98::Machine&) {
        // The rows are blank again when the call returns, so they are copied at the first retrace;
        // row 24, once filled, stops later copies.
        if (row24.empty()) row23 = row(23), row24 = row(24);
    });
    machine().mouse_button(0, true);
    prompt_and_clear_low();
    host().set_retrace_hook(nullptr);
    EXPECT_EQ(row24, std::string(76, '#') + "▼##");
    EXPECT_EQ(row23, std::string(80, '#')) << "the ordinary place is not used";
    EXPECT_EQ(gs.prompt_last_row, 0);
    EXPECT_EQ(row(21), std::string(80, '#'));
    for (int y = 22; y <= 24; ++y) EXPECT_EQ(row(y), "") << y;
    // Afterwards the prompt is on row 23 again.
    fill_rows(19, 24, '#');
    // The button is still held from above, which ends this prompt too. It clears nothing, so the
    // rows can be read afterwards.
    page_prompt();
    EXPECT_EQ(row(23), std::string(76, '#') + "▼##");
    EXPECT_EQ(row(24), std::string(80, '#'));
}

// The text file the triggers read, with an entry of five lines.
class Window : public Prompt {
protected:
    Window() {
        // The literals are split after FFh because a hex escape would take the following digit as
        // part of itself.
        write("same.tx", "\xFF" "1\r\nsame 1\r\n2\r\n3\r\n4\r\n5\r\n\xFF" "2\r\nlow\r\n");
        write("fight.tx", "\xFF" "1\r\nfight\r\n");
        write("shoukai.tx", "\xFF" "1\r\nintro\r\n");
    }
};

TEST_F(Window, APageOfFiveLinesFillsRowsTwentyToTwentyFourThenClears) {
    fill_rows(19, 24, '#');
    std::vector<std::string> during;
    host().set_retrace_hook([&](pc98::Machine&) {
        if (during.empty())
            for (int y = 19; y <= 24; ++y) during.push_back(row(y));
    });
    machine().mouse_button(0, true);
    gs.text_entry = 1;
    show_same_page();
    host().set_retrace_hook(nullptr);
    // Indexing below needs all six rows; `during[n]` is row 19 + n.
    ASSERT_EQ(during.size(), 6u);
    EXPECT_EQ(during[0], "");
    EXPECT_EQ(during[1], "  same 1");
    // Three columns of text and 73 spaces put the mark at column 76 of row 23.
    EXPECT_EQ(during[4], std::string("  4") + std::string(73, ' ') + "▼");  // beside the fourth line
    EXPECT_EQ(during[5], "  5");
    for (int y = 19; y <= 24; ++y) EXPECT_EQ(row(y), "") << y;
    EXPECT_EQ(std::string(gs.text_file_name), "same.tx");
}

TEST_F(Window, LinesTriggersShowWithoutPromptingAndEachNamesItsFile) {
    struct Case {
        void (*trigger)();
        const char* file;
        const char* text;
    };
    const Case kCases[] = {
        {show_same_lines, "same.tx", "  same 1"},
        {show_fight_lines, "fight.tx", "  fight"},
    };
    for (const Case& c : kCases) {
        fill_rows(19, 24, '#');
        gs.text_entry = 1;
        // No button is held and no key typed, so a trigger that prompted would have nothing to end
        // it.
        EXPECT_EQ(timed(c.trigger), 0u) << c.file;
        EXPECT_EQ(std::string(gs.text_file_name), c.file);
        EXPECT_EQ(row(19), "");
        EXPECT_EQ(row(20), c.text);
        EXPECT_EQ(gs.text_column, 2);
        EXPECT_EQ(gs.text_row, 20);
    }
}

TEST_F(Window, PageTriggersOfTheOtherFilesPrompt) {
    machine().mouse_button(0, true);
    for (void (*trigger)() : {show_fight_page, show_intro_page}) {
        gs.text_entry = 1;
        EXPECT_EQ(timed(trigger), 14u);
        EXPECT_EQ(row(20), "");
    }
    // Only the last trigger's file name is left to see here.
    EXPECT_EQ(std::string(gs.text_file_name), "shoukai.tx");
}

TEST_F(Window, TheLowTriggerWritesFromRowTwentyTwoWithoutBlanking) {
    fill_rows(19, 24, '#');
    gs.text_entry = 2;
    show_same_low();
    EXPECT_EQ(row(21), std::string(80, '#'));
    EXPECT_EQ(row(22), "##low") << "nothing blanked before the line";
    // The spaces written after the line run on past the end of row 22 and erase this row, columns
    // 0 and 1 included.
    EXPECT_EQ(row(23), "");
    // The trigger moves the row from the fixture's 20 and leaves it moved.
    EXPECT_EQ(gs.text_row, 22);
}

TEST_F(Window, AMissingEntryLeavesThePageEmptyButStillPrompts) {
    fill_rows(19, 24, '#');
    machine().mouse_button(0, true);
    // The file has entries 1 and 2 only.
    gs.text_entry = 9;
    EXPECT_EQ(timed(show_same_page), 14u);
    for (int y = 19; y <= 24; ++y) EXPECT_EQ(row(y), "");
}

}  // namespace
}  // namespace game::testing
