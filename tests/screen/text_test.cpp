// Text cells, field and number output, reading back, blanking, the Shift-JIS helpers, the
// console sequences, the cursor form, the buzzer and font patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "screen/timing.h"

namespace game {
namespace {

using testing::ScreenMachine;
using testing::sjis;

// Writes text through the library and checks the result in text memory, where a code plane is
// followed by an attribute plane of the same size, two bytes to a cell. Output goes byte by byte
// through text_state, which holds the cursor as a byte offset, the current attribute and a lead
// byte waiting for its partner; most faults would show in one of these or in a neighbouring cell.
// ScreenMachine resets that state, so cases that must not affect each other each build their own.
// The later tests follow mode, cursor form, sound and font requests to the machine's console, CRT,
// clock and memory.
TEST(TextAttr, NumbersAndBytesBothWays) {
    struct Case { int16_t number; uint8_t byte; };
    // Bits 0-2 of the number move to bits 5-7 of the byte, bits 3-6 to bits 1-4, and bit 0 of the
    // byte is set in every case. So 7 | 16 gives E0h + 04h + 01h = E5h.
    const Case kCases[] = {
        {7, 0xE1}, {0, 0x01}, {1, 0x21}, {2, 0x41}, {4, 0x81}, {7 | 8, 0xE3},
        {7 | 16, 0xE5}, {7 | 32, 0xE9}, {7 | 64, 0xF1}, {0x7F, 0xFF},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(text_attr_byte(c.number), c.byte) << c.number;
        EXPECT_EQ(text_attr_number(c.byte), c.number) << c.number;
    }
    // The number has seven bits, so these 128 values are all there are, and each must survive the
    // round trip.
    for (int16_t n = 0; n < 128; ++n) EXPECT_EQ(text_attr_number(text_attr_byte(n)), n);
}

struct CellCase {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> cells;  // code words from the cursor on
};

TEST(TextPutc, CellContents) {
    // A two-byte character is stored as its JIS code with the bytes swapped and 20h taken from the
    // first. 889Fh is JIS 3021h, which gives 2110h; the right half adds 80h, giving 2190h. In the
    // invalid pair bit 7 is already set in E0h, so both halves are the same word.
    const CellCase kCases[] = {
        {"letter", "A", {0x0041}},
        {"half-width katakana", "\xB1", {0x00B1}},
        {"control byte, drawn as a glyph", "\x0D", {0x000D}},
        {"half-width two-byte 8540h", "\x85\x40", {0x2109}},
        {"half-width two-byte 869Eh", "\x86\x9E", {0x7E0B}},
        {"kanji 889Fh", "\x88\x9F", {0x2110, 0x2190}},
        {"hiragana 82A0h", "\x82\xA0", {0x2204, 0x2284}},
        {"last of the full-width before the half-width set", "\x84\xBE", {0x4008, 0x4088}},
        {"invalid pair, written all the same", "\x81\x7F", {0x00E0, 0x00E0}},
    };
    for (const CellCase& c : kCases) {
        ScreenMachine t;
        set_text_attr(2);  // red: attribute byte 41h
        text_locate(10, 3);
        text_puts(c.bytes.c_str());
        // Column 10 of row 3 is cell 3 * 80 + 10 = 250, and the cursor offset counts two bytes a
        // cell.
        EXPECT_EQ(text_state.cursor.off, 2 * (250 + c.cells.size())) << c.what;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(t.code(10 + static_cast<int>(i), 3), c.cells[i]) << c.what << " cell " << i;
            EXPECT_EQ(t.attr(10 + static_cast<int>(i), 3), 0x41) << c.what << " cell " << i;
        }
        EXPECT_EQ(t.code(10 + static_cast<int>(c.cells.size()), 3), 0x0020) << c.what;
    }
}

// The character fills one cell, but its attribute is written over two, as for a full-width one.
// The neighbour's code must stay as it was.
TEST(TextPutc, HalfWidthTwoByteAlsoSetsTheNextCellsAttribute) {
    ScreenMachine t;
    set_text_attr(4);
    text_puts_at(0, 0, "\x85\x40");
    EXPECT_EQ(t.attr(1, 0), 0x81);
    EXPECT_EQ(t.code(1, 0), 0x0020);
}

TEST(TextPutc, LeadByteWaitsAndTheCharacterLandsWhereTheCursorIsThen) {
    ScreenMachine t;
    text_locate(5, 5);
    text_putc(0x88);
    EXPECT_EQ(t.code(5, 5), 0x0020);
    EXPECT_EQ(text_state.cursor.off, 2 * 405);
    // Moving the cursor between the two bytes must not drop the waiting lead byte. The place is
    // chosen when the trail byte arrives, so the cells at (5, 5) stay blank.
    text_locate(20, 7);
    text_putc(0x9F);
    EXPECT_EQ(t.code(20, 7), 0x2110);
    EXPECT_EQ(t.code(21, 7), 0x2190);
    EXPECT_EQ(t.code(5, 5), 0x0020);
    EXPECT_EQ(t.row(7), std::string(20, ' ') + "亜");
}

TEST(TextPutc, RunsOnIntoTheNextRowAndPastTheLastCellWritesNothing) {
    ScreenMachine t;
    text_puts_at(79, 0, "ab");
    EXPECT_EQ(t.code(79, 0), 'a');
    EXPECT_EQ(t.code(0, 1), 'b');

    // The cursor may run past the 4,096 cells of text memory; the attribute plane is not hit.
    std::vector<uint8_t> attrs(t.state().text.begin() + pc98::kTextPlaneBytes, t.state().text.end());
    // This is the last cell of the code plane: 'x' still fits, and what follows would land at the
    // start of the attribute plane if it were not held back.
    text_state.cursor.off = static_cast<uint16_t>(pc98::kTextPlaneBytes - 2);
    text_puts("xyz\x88\x9f");
    EXPECT_EQ(t.state().text[pc98::kTextPlaneBytes - 2], 'x');
    // The one attribute that may change is that of the cell holding 'x', which gets the default
    // E1h.
    attrs[pc98::kTextPlaneBytes - 2] = 0xE1;
    EXPECT_TRUE(std::equal(attrs.begin(), attrs.end(), t.state().text.begin() + pc98::kTextPlaneBytes));
}

TEST(TextPutc, VisibleCursorFollowsEveryCharacter) {
    ScreenMachine t;
    // ScreenMachine turns this off; only with it on does output move the console's cursor too.
    text_state.cursor_visible = 1;
    text_puts_at(10, 5, "AB");
    EXPECT_EQ(t.state().console.x, 12);
    EXPECT_EQ(t.state().console.y, 5);
    text_putc(0x88);
    EXPECT_EQ(t.state().console.x, 12) << "a lead byte alone does not move it";
    text_putc(0x9F);
    EXPECT_EQ(t.state().console.x, 14);
}

TEST(TextOutput, RepeatAndCode) {
    ScreenMachine t;
    text_repeat_at(0, 0, '-', 3);
    // A count of zero or less writes nothing and leaves the cursor where it was, so the kanji
    // follows the dashes directly.
    text_repeat('x', 0);
    text_repeat('x', -2);
    text_put_code(0x889F);
    text_put_code('!');
    EXPECT_EQ(t.row(0), "---亜!");
}

TEST(TextOutput, Fields) {
    struct Case { std::string s; int16_t width; const char* want; };
    // The width counts bytes, not cells. With width 4, "a" and the first kanji use three, and the
    // fourth place gets a space because only half of the next character would fit.
    const Case kCases[] = {
        {"abc", 3, "abc|"},
        {"abc", 5, "abc  |"},
        {"abcdef", 3, "abc|"},
        {"", 2, "  |"},
        {"ab\r\n", 5, "ab   |"},                 // filled with spaces from the CR on
        {"a" + sjis("亜い"), 2, "a |"},            // the last place would hold a lone lead byte
        {"a" + sjis("亜い"), 3, "a亜|"},
        {"a" + sjis("亜い"), 4, "a亜 |"},
        {sjis("亜") + "b", 1, " |"},
        {"\x85\x40z", 2, "!|"},                   // half-width two-byte: two bytes, one cell
    };
    int16_t y = 0;
    for (const Case& c : kCases) {
        ScreenMachine t;
        text_put_field_at(0, y, c.s.c_str(), c.width);
        text_putc('|');
        EXPECT_EQ(t.row(y), c.want) << "width " << c.width << " of " << c.s;
        // A lead byte left waiting here would have taken the '|' as its second byte.
        EXPECT_EQ(text_state.pending_lead, 0);
        ++y;
    }
}

TEST(TextOutput, Numbers) {
    struct Case { uint16_t value; int16_t places; const char* want; };
    // Numbers are set to the right and never cut. Places of 0 or 6 give no padding at all: 5 in 6
    // places is just "5".
    const Case kCases[] = {
        {7, 3, "  7"}, {12345, 5, "12345"}, {7, 1, "7"}, {42, 5, "   42"}, {999, 4, " 999"},
        {0, 2, " 0"}, {10, 2, "10"}, {65535, 0, "65535"}, {5, 6, "5"},
    };
    for (const Case& c : kCases) {
        ScreenMachine t;
        text_putc('[');
        text_put_uint_width(c.value, c.places);
        text_putc(']');
        EXPECT_EQ(t.row(0), "[" + std::string(c.want) + "]") << c.value << " in " << c.places;
    }
    ScreenMachine t;
    text_put_uint(0);
    text_putc(' ');
    text_put_uint(40000);
    EXPECT_EQ(t.row(0), "0 40000");
}

TEST(TextGetChar, GivesTheByteOfEachCell) {
    ScreenMachine t;
    text_puts_at(0, 0, ("A\xB1\x85\x40" + sjis("亜")).c_str());
    struct Case { int16_t x; uint8_t want; };
    // Both halves of a full-width character give its lead byte, here 88h in cells 3 and 4. The
    // half-width two-byte character gives 85h from its single cell.
    const Case kCases[] = {{0, 'A'}, {1, 0xB1}, {2, 0x85}, {3, 0x88}, {4, 0x88}, {5, ' '}};
    for (const Case& c : kCases) EXPECT_EQ(text_get_char(c.x, 0), c.want) << c.x;
    // A cell whose high byte has bit 7 set holds the JIS bytes the other way round.
    t.set_code(10, 0, 0x9021);
    EXPECT_EQ(text_get_char(10, 0), 0x9F);
}

TEST(TextAttrCells, FillAndRead) {
    ScreenMachine t;
    text_puts_at(0, 1, "abcd");
    // Two cells from column 1 on: the attributes at columns 0 and 3 are the borders that must not
    // change.
    text_fill_attr(7 | 16, 1, 1, 2);
    EXPECT_EQ(t.attr(0, 1), 0xE1);
    EXPECT_EQ(t.attr(1, 1), 0xE5);
    EXPECT_EQ(t.attr(2, 1), 0xE5);
    EXPECT_EQ(t.attr(3, 1), 0xE1);
    EXPECT_EQ(text_get_cell_attr(2, 1), 7 | 16);
    EXPECT_EQ(t.row(1), "abcd") << "codes unchanged";
}

// A row to write, the columns to clear and the row expected afterwards. Clearing may reach one
// cell beyond either edge so that no half of a full-width character is left behind.
struct ClearCase {
    const char* what;
    std::string row;      // written from column 0 of row 5
    int16_t x1, x2;       // cleared in rows 5-6
    const char* want;
};

TEST(TextClearRect, TwoCellEdges) {
    // In the second case the kanji lies in columns 2 and 3, so clearing from 3 takes column 2 as
    // well. In the last case B1h has bit 7 set just as a right half has, so the "b" before it goes
    // too. At the right edge a character that fills one cell takes nothing with it.
    const ClearCase kCases[] = {
        {"plain", "abcdefgh", 2, 4, "ab   fgh"},
        {"left edge on a right half", "ab" + sjis("亜") + "efgh", 3, 4, "ab   fgh"},
        {"right edge on a left half", "abcd" + sjis("亜") + "gh", 2, 4, "ab    gh"},
        {"both", "a" + sjis("亜") + "d" + sjis("い") + "g", 2, 4, "a     g"},
        {"half-width two-byte at the right edge", "ab\x85\x40" "xyz", 1, 2, "a  xyz"},
        {"single byte at the right edge", "abcdef", 1, 2, "a  def"},
        {"half-width katakana at the left edge", "ab\xB1" "def", 2, 3, "a   ef"},
    };
    for (const ClearCase& c : kCases) {
        ScreenMachine t;
        set_text_attr(2);
        text_puts_at(0, 5, c.row.c_str());
        // The same text in both rows shows that the edges are looked at in each row and not only
        // in the first.
        text_puts_at(0, 6, c.row.c_str());
        text_clear_rect(c.x1, 5, c.x2, 6);
        EXPECT_EQ(t.row(5), c.want) << c.what;
        EXPECT_EQ(t.row(6), c.want) << c.what;
        // Cleared cells get the default attribute E1h, although the text was written with 41h.
        for (int16_t x = c.x1; x <= c.x2; ++x) EXPECT_EQ(t.attr(x, 5), 0xE1) << c.what;
        EXPECT_EQ(text_state.attribute, 0x41) << "the current attribute is not used or changed";
        EXPECT_EQ(t.row(4), "");
        EXPECT_EQ(t.row(7), "");
    }
}

TEST(TextClearRect, LeftEdgeAtColumn0TakesTheRowAbove) {
    ScreenMachine t;
    text_puts_at(79, 2, "z");
    // B1h in column 0 looks like a right half, and the cell before it in memory is the last one of
    // the row above, so the "z" there is cleared.
    text_puts_at(0, 3, "\xB1" "b");
    text_clear_rect(0, 3, 0, 3);
    EXPECT_EQ(t.code(79, 2), 0x0020);
    EXPECT_EQ(t.code(1, 3), 'b');
}

TEST(TextClearRect, CellZeroNeverWritesBeforeTextMemory) {
    ScreenMachine t;
    // A000:FFFE, the word before text memory, lies in graphics plane 0 on this machine.
    auto plane = t.machine.plane(0, 0);
    // Marker bytes in the word before text memory, which a clear reaching one cell left of cell 0
    // would overwrite.
    plane[0x7FFE] = 0x5A;
    plane[0x7FFF] = 0xA5;
    const std::vector<uint8_t> before(t.state().text.begin(), t.state().text.end());
    // B1h makes the left edge want the cell before it, but cell 0 has none, so that step has to be
    // left out.
    text_puts_at(0, 0, "\xB1");
    text_clear_rect(0, 0, 2, 0);
    EXPECT_EQ(plane[0x7FFE], 0x5A);
    EXPECT_EQ(plane[0x7FFF], 0xA5);
    EXPECT_EQ(t.code(0, 0), 0x0020);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.state().text.begin()))
        << "text memory is back to blank, and nothing at its far end changed";
}

TEST(SjisHelpers, IsLeadAndByteKind) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(sjis_is_lead(static_cast<uint8_t>(b)), (b >= 0x80 && b <= 0x9F) || b >= 0xE0) << b;
    // The kinds are 0 for a single byte, 1 for a lead and 2 for a trail byte. The answer depends
    // on what precedes: 9Fh at position 2 of the mixed string is in the lead range, yet it is a
    // trail byte because 88h comes before it. A position before the string gives 0.
    struct Case { std::string s; int16_t pos; int16_t want; };
    const std::string mixed = "a" + sjis("亜") + "b";
    const Case kCases[] = {
        {mixed, 0, 0}, {mixed, 1, 1}, {mixed, 2, 2}, {mixed, 3, 0},
        {sjis("亜い"), 2, 1}, {sjis("亜い"), 3, 2},
        {"\xB1\xB2", 1, 0},                       // half-width katakana are single bytes
        {"\x85\x40", 1, 2},
        {"ab", -1, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(sjis_byte_kind(c.s.c_str(), c.pos), c.want) << c.s << " at " << c.pos;
}

TEST(SjisHelpers, TrimTrailingSpaces) {
    struct Case { const char* in; const char* want; };
    // The string of blanks and the empty one check that the search for the last non-blank ends at
    // the start of the buffer.
    const Case kCases[] = {{"ab  ", "ab"}, {"a b", "a b"}, {"   ", ""}, {"", ""}, {"ab", "ab"}, {" a ", " a"}};
    for (const Case& c : kCases) {
        char buf[16];
        std::strcpy(buf, c.in);
        trim_trailing_spaces(buf);
        EXPECT_STREQ(buf, c.want) << '"' << c.in << '"';
    }
}

TEST(SjisHelpers, MoveBytesForwardStopsAtTheSourceEnd) {
    char buf[16];
    // The X bytes mark what has not been written.
    std::memset(buf, 'X', sizeof buf);
    std::memcpy(buf + 8, "ab", 3);
    // The source ends after two bytes, so NULs fill dst[2] to dst[4]. When the source is shorter
    // than count, the destination therefore needs count + 1 bytes.
    move_bytes(buf, buf + 8, 4);
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0X", 6)) << "the string, then NULs up to dst[count]";

    std::memset(buf, 'X', sizeof buf);
    std::memcpy(buf + 8, "abcdef", 7);
    move_bytes(buf, buf + 8, 3);
    EXPECT_EQ(std::string(buf, 4), "abcX") << "count bytes, no NUL";

    std::memset(buf, 'X', sizeof buf);
    std::memcpy(buf + 8, "", 1);
    move_bytes(buf, buf + 8, 2);
    EXPECT_EQ(std::string(buf, 4), std::string("\0\0\0X", 4)) << "an empty source";

    char line[8] = "abcdef";
    // The ranges overlap with the destination lower, so copying from the front reads each byte
    // before it is overwritten.
    move_bytes(line, line + 2, 5);  // deleting two characters of a line
    EXPECT_STREQ(line, "cdef");
}

TEST(SjisHelpers, MoveBytesBackwardForOverlapUpwards) {
    char line[8] = "abcd";
    // Here the destination is higher, so the copy has to start at the end; from the front, the
    // first "a" would be repeated over the rest. The count of 5 is four letters and the NUL.
    move_bytes(line + 1, line, 5);  // making room for one character, NUL included
    EXPECT_STREQ(line, "aabcd");
    move_bytes(line, line, 0);
    EXPECT_STREQ(line, "aabcd");
}

TEST(TextSaveState, RestoresCursorAttributeAndCursorVisibility) {
    ScreenMachine t;
    text_locate(3, 4);
    set_text_attr(1);
    // 0 saves and 1 restores. Everything is changed in between, so the values checked can only
    // come from the saved state.
    text_save_state(0);
    text_locate(50, 20);
    set_text_attr(6);
    cursor_on();
    text_save_state(1);
    EXPECT_EQ(text_state.cursor.off, 2 * 323);
    EXPECT_EQ(get_text_attr(), 1);
    EXPECT_EQ(text_state.cursor_visible, 0);
    EXPECT_EQ(t.state().console.cursor_shown, 0);
}

TEST(TextMode, SequencesReachTheConsole) {
    ScreenMachine t;
    text_state.cursor_visible = 1;
    // The first argument is the number of rows. The second hides the console's own function-key
    // line and is also what key_bar_enabled follows further down.
    set_text_mode(20, 1);
    EXPECT_EQ(t.state().console.rows, 20);
    EXPECT_EQ(t.state().console.fkey_line_hidden, 1);
    EXPECT_EQ(text_state.rows, 20);
    // The row height follows from 400 screen lines: 20 rows of 20 lines, or 25 rows of 16.
    EXPECT_EQ(text_state.row_height, 20);
    EXPECT_EQ(t.state().console.cursor_shown, 1);

    // The cursor is switched off before the next mode change, to show that the change keeps the
    // cursor's state and does not simply turn it on.
    cursor_off();
    set_text_mode(25, 0);
    EXPECT_EQ(t.state().console.rows, 25);
    EXPECT_EQ(text_state.row_height, 16);
    EXPECT_EQ(key_bar_enabled, 0);
    EXPECT_EQ(t.state().console.cursor_shown, 0) << "the hidden cursor stays hidden";
    set_text_mode(25, 1);
    EXPECT_EQ(key_bar_enabled, 1);

    text_puts_at(0, 0, "x");
    text_begin();
    EXPECT_EQ(t.row(0), "") << "ESC * cleared the screen";
    text_end();
    EXPECT_EQ(t.state().console.fkey_line_hidden, 0);
    EXPECT_EQ(text_state.fkey_line_hidden, 0);
}

TEST(TextMode, CursorFormPerRowMode) {
    struct Case { int16_t rows, entry; std::array<uint8_t, 3> form; };
    // The first byte is 80h plus the row height less one: 16 lines give 8Fh and 20 lines give 93h.
    // Entry 1 differs from entry 0 only by 20h in the second byte.
    const Case kCases[] = {
        {25, 0, {0x8F, 0x00, 0xCB}}, {25, 1, {0x8F, 0x20, 0xCB}},
        {20, 0, {0x93, 0x00, 0x9B}}, {20, 1, {0x93, 0x20, 0x9B}},
    };
    for (const Case& c : kCases) {
        ScreenMachine t;
        // The row mode has to be set first, because set_cursor_shape picks its form by the mode in
        // force.
        set_text_mode(c.rows, 1);
        set_cursor_shape(c.entry);
        EXPECT_EQ(t.state().crt.cursor_form, c.form) << c.rows << " rows, entry " << c.entry;
    }
}

TEST(Beep, SoundsForTwelveRetraces) {
    ScreenMachine t;
    uint64_t on_retraces = 0;
    // Adds the buzzer's state at each retrace while beep waits. With both counts at 12, the buzzer
    // was on for the whole of the wait.
    t.host.set_retrace_hook([&](pc98::Machine& m) { on_retraces += m.state().clock.buzzer_on; });
    const uint64_t start = t.machine.retraces();
    beep();
    EXPECT_EQ(t.machine.retraces() - start, 12u);
    EXPECT_EQ(on_retraces, 12u);
    EXPECT_EQ(t.state().clock.buzzer_on, 0);
}

TEST(FontPattern, ReadsTheBiosPatternAndKeepsTheFlagByte) {
    ScreenMachine t;
    const pc98::FarPtr buf = t.machine.alloc_conventional(34);
    // A value of its own to look for afterwards: read_font_pattern has to leave this byte as it
    // found it.
    t.machine.write8(pc98::kBiosFlagByte, 0x41);
    struct Case { uint16_t code, bios_code; size_t bytes; };
    // Single bytes are asked for with 80h as the high byte, two-byte codes by their JIS code, so
    // 889Fh becomes 3021h. The sizes are two leading bytes plus 16 or 32 bytes of pattern.
    const Case kCases[] = {{'A', 0x8041, 18}, {0xB1, 0x80B1, 18}, {0x889F, 0x3021, 34}};
    for (const Case& c : kCases) {
        // The buffer is filled with EEh before each case, so nothing from the character before can
        // pass for this one's pattern.
        t.machine.fill8(buf, 0xEE, 34);
        read_font_pattern(buf, c.code);
        std::array<uint8_t, 34> want;
        pc98::font_pattern(c.bios_code, want);
        std::array<uint8_t, 34> got;
        t.machine.read_block(buf, got);
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + static_cast<long>(c.bytes), got.begin())) << c.code;
        // The two leading bytes are skipped and the zeros in the rest counted; if all were zero,
        // the glyph would be blank and the comparison above would prove little.
        EXPECT_NE(std::count(got.begin() + 2, got.begin() + static_cast<long>(c.bytes), 0), static_cast<long>(c.bytes) - 2)
            << "a drawn glyph for " << c.code;
        EXPECT_EQ(t.machine.read8(pc98::kBiosFlagByte), 0x41);
    }
}

}  // namespace
}  // namespace game
