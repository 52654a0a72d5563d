// The line editor and the item layer: key sequences typed at the console and what they leave in
// the buffer, at the cursor and on the screen.
#include <cstring>
#include <string>

#include "ui/items.h"
#include "ui/line_editor.h"
#include "ui_fixture.h"

namespace game {
namespace {

using testing::UiTest;

// Shift-JIS: あ 82A0, い 82A2, う 82A4; the half-width two-byte 8540.
#define A_ "\x82\xa0"
// Kept as separate literals that the compiler joins: in one literal, the a0 of the first letter
// followed by b, as in the backspace case, would be read as a single longer hex escape.
#define I_ "\x82\xa2"
#define U_ "\x82\xa4"

constexpr int16_t kRow = 5;

struct EditCase {
    const char* name;
    const char* text;      // the buffer's text when the field opens
    // size counts the terminating zero, so 11 holds ten bytes; width counts cells on the screen,
    // and a text longer than that scrolls.
    int16_t size, width;
    const char* keys;      // typed at the console; RETURN leaves the field
    const char* buffer;    // the text afterwards
    // Counted from the left edge of the view, not of the text: abcdef in a field of 5 scrolls by
    // two, so the cursor after the f stands at cell 4, not 6.
    int16_t cursor;        // cell of the cursor within the field before leaving
    const char* screen;    // the field's row as UTF-8, trailing blanks removed
    bool changed;
    uint16_t filter = 0;
};

// The two end cases show the limits of the view's start. With 25 characters it is 25 - 10 = 15,
// the letter p. With 35 it would be 25, but 40 places less 20 cells allow no more than 20, the
// letter u, and the cursor stands at 35 - 20 = 15.
const EditCase kEditCases[] = {
    {"overwrite a lead byte blanks its trail", A_ I_ U_, 11, 10, "x\r", "x " I_ U_, 1, "x いう", true},
    {"insert into a full buffer does nothing", "abcd", 5, 4, "\x12z\r", "abcd", 0, "abcd", false},
    {"typing at the last cell scrolls the view", "", 21, 5, "abcdef\r", "abcdef", 4, "cdef", true},
    {"tab at position 5 types three spaces", "", 21, 20, "abcde\tX\r", "abcde   X", 9, "abcde   X", true},
    {"tab at position 8 types eight", "", 21, 20, "abcdefgh\tX\r", "abcdefgh        X", 17, "abcdefgh        X", true},
    {"cursor right at the end adds a space, leaving cuts it", "ab", 11, 10, "\x1c\x1c\x1c\r", "ab", 3, "ab", false},
    {"to the end keeps 10 cells after the cursor", "abcdefghijklmnopqrstuvwxy", 41, 20, "\x06\r",
     "abcdefghijklmnopqrstuvwxy", 10, "pqrstuvwxy", false},
    {"to the end near the buffer's end", "abcdefghijklmnopqrstuvwxyz012345678", 41, 20, "\x13\r",
     "abcdefghijklmnopqrstuvwxyz012345678", 15, "uvwxyz012345678", false},
    {"backspace removes a two-byte character", "a" A_ "b", 11, 10, "\x1c\x1c\x08\r", "ab", 1, "ab", true},
    {"delete removes a two-byte character", "a" A_ "b", 11, 10, "\x1c\x7f\r", "ab", 1, "ab", true},
    {"ctrl+e clears from the cursor", "abcdef", 11, 10, "\x1c\x1c\x05\r", "ab", 2, "ab", true},
    {"insert opens a place in the middle", "abc", 11, 10, "\x12\x1cX\r", "aXbc", 2, "aXbc", true},
    {"a two-byte character over a letter blanks the next trail", "a" A_, 11, 10, I_ "\r", I_, 2, "い", true},
    {"half-width two-byte codes are ignored", "ab", 11, 10, "\x85\x40\r", "ab", 0, "ab", false},
    {"left past the view's start redraws it", "", 21, 5, "abcdef\x1d\x1d\x1d\x1d\x1d\r", "abcdef", 0, "bcdef", true},
    {"to the start redraws a scrolled view", "", 21, 5, "abcdef\x0b\r", "abcdef", 0, "abcde", true},
    {"backspace at the scrolled left edge leaves the screen", "", 21, 5, "abcdef\x1d\x1d\x1d\x1d\x08\r", "acdef", 0,
     "cdef", true},
    {"backspace when the view starts on a trail byte draws the view again", "a" A_ "bc", 11, 3, "\x1c\x1c\x08\r",
     "abc", 0, "bc", true},
    {"the cursor never stands past the last place", "", 4, 3, "abcd\r", "abd", 2, "abd", true},
    {"a two-byte character at the last place stays inside the field", "", 5, 3, "ab" A_ "\r", "ab" A_, 2, "ab", true},
    {"a two-byte character does not fit the last place", "ab", 4, 3, "\x1c\x1c" A_ "\r", "ab", 2, "ab", false},
    {"filtered classes are ignored", "", 11, 10, "a1b2\r", "ab", 2, "ab", true, kClassDigit},
    {"insert mode toggles back to overwrite", "abc", 11, 10, "\x12\x12X\r", "Xbc", 1, "Xbc", true},
    {"delete at the end of the text does nothing", "ab", 11, 10, "\x1c\x1c\x7f\r", "ab", 2, "ab", false},
};

// edit_field finds its exit keys through the current, active window, so the fixture installs one
// by hand where run_window would do it.
class EditorTest : public UiTest {
protected:
    Window window{};
    void SetUp() override {
        UiTest::SetUp();
        window.width = 80;
        window.height = 25;
        window.exit_keys = "\x1b";
        gs.current_window = &window;
        gs.window_active = 1;
    }
};

TEST_F(EditorTest, KeySequences) {
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        // A shorter text would otherwise leave the tail of the case before it on the row.
        text_clear_rect(0, kRow, 79, kRow);
        char buffer[64] = {};
        std::memset(buffer, 'Z', sizeof buffer);  // the editor must not rely on bytes past its size
        std::strcpy(buffer, c.text);
        // Ends the text area at its last byte; the Z after it, at index size, is the guard checked
        // below.
        buffer[c.size - 1] = 0;
        // Drawn beforehand because a case that changes nothing still expects its text on the
        // screen.
        text_put_field_at(0, kRow, buffer, c.width);
        const std::string keys = c.keys;
        m.key_bytes(std::span(reinterpret_cast<const uint8_t*>(keys.data()), keys.size()));
        const InputCode code = edit_field(&window, buffer, 0, kRow, c.width, c.size, 7, 0, c.filter);
        EXPECT_EQ(code & ~kCodeFromWait, kCodeNextItem);
        // The flag is set when the field is left with its text as it was, so it is the inverse of
        // changed; the line above masks it out for that reason.
        EXPECT_EQ((code & kCodeFromWait) == 0, c.changed);
        EXPECT_STREQ(buffer, c.buffer);
        // off counts bytes, two per cell: row 5 starts at cell 400, so an offset of 808 is cell 4
        // of the field.
        EXPECT_EQ(text_state.cursor.off / 2 - kRow * 80, c.cursor);
        EXPECT_EQ(row_text(kRow), c.screen);
        EXPECT_EQ(buffer[c.size], 'Z') << "nothing written past the buffer";
        EXPECT_EQ(key_queue_count, 0);
    }
}

// ESC keeps what was typed before it: x has replaced the a. The code is compared without a mask,
// as the change leaves kCodeFromWait clear.
TEST_F(EditorTest, AnExitKeyEndsTheEditingWithTheWindowsCode) {
    char buffer[11] = "abc";
    type(1, "x\x1b");
    EXPECT_EQ(edit_field(&window, buffer, 0, kRow, 10, 11, 7, 0, 0), kCodeExitKey);
    EXPECT_EQ(window.result, 0x51B);
    EXPECT_STREQ(buffer, "xbc");
}

// The click at x 67 falls in column 67 / 8 = 8, which is cell 6 of a field that starts at column
// 2. The text is two characters long, so four spaces fill cells 2 to 5 before X is typed at 6.
TEST_F(EditorTest, AClickPlacesTheCursorAndPadsTheTextWithSpaces) {
    MenuItem items[] = {{0, 30, make_place(2), make_shape(kRow, 20, ItemKind::Text), 0}};
    char data[32] = "ab";
    window.items = items;
    window.item_count = 1;
    window.data = data;
    // Column 2 + 6 of the field, then type; RETURN moves on to the same item again, ESC ends.
    click(10, 8 * 8 + 3, kRow * 16 + 4);
    type(30, "X\r");
    type(50, "\x1b");
    EXPECT_EQ(run_window(0, 0, kOpenGame, &window), 0x51B);
    EXPECT_STREQ(data, "ab    X");
    EXPECT_EQ(row_text(kRow), "  ab    X");
    EXPECT_TRUE(items[0].place & kItemChanged);
}

// The attribute byte of a text cell.
uint8_t cell_attribute(pc98::Machine& m, int x, int y) { return m.text_memory()[pc98::kTextPlaneBytes + 2 * (80 * y + x)]; }

TEST_F(EditorTest, TheFocusIsDrawnInThePlainAttribute) {
    // Selector 1 draws the item without focus in attribute 5; with the focus it is plain white.
    MenuItem items[] = {{0, 30, static_cast<uint16_t>(make_place(2, 0, 1)), make_shape(kRow, 20, ItemKind::Text), 0}};
    char data[32] = "ab";
    window.items = items;
    window.item_count = 1;
    window.data = data;
    draw_items(&window);
    const uint8_t unfocused = cell_attribute(m, 2, kRow);
    set_text_attr(7);
    text_puts_at(40, kRow, "w");
    const uint8_t plain = cell_attribute(m, 40, kRow);
    uint8_t focused = 0;
    // Sampled while run_window blocks, ten retraces before the ESC; after the call the item is
    // already redrawn without the focus.
    at(10, [&] { focused = cell_attribute(m, 2, kRow); });
    type(20, "\x1b");
    run_window(0, 0, kOpenGame, &window);
    EXPECT_NE(unfocused, plain);
    EXPECT_EQ(focused, plain);
    EXPECT_EQ(cell_attribute(m, 2, kRow), unfocused) << "drawn without the focus again when it ends";
}

// The argument 1 searches forwards and 0 backwards: from 1 backwards, disabled 0 is skipped and
// the search wraps to 3. The function returns the index without storing it, so the next search
// starts from 1 again.
TEST_F(EditorTest, FocusMovesOverDisabledItemsAndWrapsAround) {
    MenuItem items[4] = {};
    items[0].options = kItemDisabled;
    items[2].options = kItemDisabled;
    window.items = items;
    window.item_count = 4;
    window.selected = 3;
    EXPECT_EQ(next_enabled_item(1), 1);
    window.selected = 1;
    EXPECT_EQ(next_enabled_item(0), 3);
    EXPECT_EQ(next_enabled_item(1), 3);
    items[3].options = kItemDisabled;
    EXPECT_EQ(next_enabled_item(1), 1) << "only one left: it stays";
}

TEST_F(EditorTest, ANumberAboveItsRangeIsBroughtToTheMaximumWithABeep) {
    // The items address this record by byte offset: number at 0, text at 2, right after the
    // two-byte integer. A change of the fields needs new offsets in the items.
    struct Record {
        int16_t number;
        char text[12];
    } record{0, "name"};
    const RangeEntry ranges[] = {{0, 100}};
    // The last value, 1, ties the number to the first entry of ranges; the text item's 0 gives it
    // no range.
    MenuItem items[] = {{0, 0, make_place(1), make_shape(3, 6, ItemKind::Int16), 1},
                        {2, 10, make_place(1), make_shape(4, 10, ItemKind::Text), 0}};
    window.items = items;
    window.item_count = 2;
    window.data = &record;
    window.ranges = ranges;
    type(5, "150\r");   // refused: the item keeps the focus and shows 100
    type(60, "\r");     // accepted: on to the text item
    type(80, "s\x1b");
    EXPECT_EQ(run_window(0, 0, kOpenGame, &window), 0x51B);
    EXPECT_EQ(record.number, 100);
    EXPECT_TRUE(buzzer_heard);
    EXPECT_EQ(window.selected, 1);
    EXPECT_STREQ(record.text, "same");
    EXPECT_EQ(row_text(3), " 100");
    EXPECT_EQ(row_text(4), " same");
}

// The click lands in row 4 at column 3, the third cell of the second item, yet T replaces the
// first letter: a click that moves the focus leaves the cursor at the field's start.
TEST_F(EditorTest, ClickingAnotherItemMovesTheFocusToIt) {
    char data[24] = {};
    std::strcpy(data, "one");
    std::strcpy(data + 12, "two");
    MenuItem items[] = {{0, 10, make_place(1), make_shape(3, 10, ItemKind::Text), 0},
                        {12, 10, make_place(1), make_shape(4, 10, ItemKind::Text), 0}};
    window.items = items;
    window.item_count = 2;
    window.data = data;
    click(10, 3 * 8, 4 * 16 + 8);
    type(40, "T\x1b");
    EXPECT_EQ(run_window(0, 0, kOpenGame, &window), 0x51B);
    EXPECT_EQ(window.selected, 1);
    EXPECT_STREQ(data + 12, "Two");
    EXPECT_STREQ(data, "one");
}

TEST(CharacterClass, EachCodeHasOneClass) {
    struct Case {
        uint16_t code, want;
    };
    // A want of 0 means no class, as for RETURN and DEL. A lone lead byte such as 0x85 counts as
    // punctuation, while a full two-byte code is classed by its value.
    const Case kCases[] = {
        {0x0D, 0}, {0x7F, 0}, {' ', kClassPunctuation}, {'/', kClassPunctuation}, {0x85, kClassPunctuation},
        {'0', kClassDigit}, {'Z', kClassUpper}, {'a', kClassLower}, {0xB1, kClassKana},
        {0x82A0, kClassKanjiLow}, {0x989E, kClassKanjiHigh},
    };
    for (const Case& c : kCases) EXPECT_EQ(character_class(c.code), c.want) << std::hex << c.code;
}

}  // namespace
}  // namespace game
