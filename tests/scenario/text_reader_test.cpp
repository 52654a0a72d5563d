// Reading entries of ".tx" files into the text screen.
#include "scenario/scenario_fixture.h"

namespace game::testing {
namespace {

// Entry 0 before the first marker; three entries after it.
const std::string kFile =
    "zero\r\n"
    "\xFF" "1\r\n"
    "first A\r\n"
    "first B\r\n"
    "x\xFFy marker in mid-line\r\n"
    "second\r\n"
    "\r\n"
    "after an empty line\r\n"
    "\xFF" "3\r\n"
    "last\r\n";

class Reader : public ScenarioTest {
protected:
    Reader() { write("test.tx", kFile); }
    void show(int16_t entry) {
        gs.text_entry = entry;
        show_text_entry();
    }
};

TEST_F(Reader, ShowsTheLinesBetweenMarkersButNeverTheMarkers) {
    struct Case {
        int16_t entry;
        std::vector<std::string> rows;  // rows 20 onwards
    };
    const Case kCases[] = {
        {0, {"  zero", ""}},
        {1, {"  first A", "  first B", ""}},
        {2, {"  second", "", "  after an empty line", ""}},  // the mid-line marker opens entry 2
        {3, {"  last", ""}},                                 // the last entry ends with the file
        {4, {"", ""}},                                       // no such entry: nothing
    };
    const std::string untouched = "  " + std::string(78, '#');
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.entry);
        fill_rows(19, 24, ' ');
        fill_rows(19, 24, '#', 2);
        show(c.entry);
        EXPECT_EQ(row(19), untouched) << "untouched above";
        for (size_t i = 0; i < c.rows.size(); ++i) {
            if (c.entry == 4)
                EXPECT_EQ(row(20 + static_cast<int>(i)), untouched);
            else
                EXPECT_EQ(row(20 + static_cast<int>(i)), c.rows[i]) << "row " << 20 + i;
        }
        EXPECT_EQ(gs.text_row, 20);
        EXPECT_EQ(gs.text_in_marker, 0);
    }
}

TEST_F(Reader, EachLineIsFollowedByFillingSpacesThatEraseAnEarlierEntry) {
    fill_rows(19, 24, '#');
    gs.text_column = 2;
    gs.text_row = 22;
    show(3);
    EXPECT_EQ(row(21), std::string(80, '#'));
    EXPECT_EQ(row(22).substr(0, 2), "##") << "columns before text_column kept";
    EXPECT_EQ(row(22), "##last");
    // 320 bytes: "last" and 316 spaces reach row 25, past the screen.
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(row(24), "");
}

TEST_F(Reader, ALongLineIsShownInChunksOfTheLineSize) {
    const std::string hundred(100, 'a');
    write("test.tx", "\xFF" "1\r\n" + hundred + "\r\nnext\r\n");
    gs.text_column = 0;
    show(1);
    EXPECT_EQ(row(20), std::string(79, 'a'));
    EXPECT_EQ(row(21), std::string(21, 'a'));
    EXPECT_EQ(row(22), "next");
    // From column 2 the 79th byte runs on into column 0 of the next row, which the second
    // chunk, written from column 2, leaves standing.
    fill_rows(19, 24, ' ');
    gs.text_column = 2;
    show(1);
    EXPECT_EQ(row(20), "  " + std::string(78, 'a'));
    EXPECT_EQ(row(21), "a " + std::string(21, 'a'));
}

TEST_F(Reader, LineEndsAreReadAsInTextModeSoAFullLineTakesOneRow) {
    // 78 bytes and CR LF fit one chunk of 79 once CR LF is read as LF.
    write("test.tx", "\xFF" "1\r\n" + std::string(78, 'b') + "\r\nnext\r\n\x1A" "after the end mark\r\n");
    show(1);
    EXPECT_EQ(row(20), "  " + std::string(78, 'b'));
    EXPECT_EQ(row(21), "  next");
    EXPECT_EQ(row(22), "") << "Ctrl-Z ends the file";
}

TEST_F(Reader, RestoresTheRowAndKeepsTheEntrysColour) {
    gs.text_colour = 4;
    gs.text_row = 21;
    show(1);
    EXPECT_EQ(gs.text_row, 21);
    EXPECT_EQ(text_state.attribute, text_attr_byte(4));
    EXPECT_EQ(attr(2, 21), text_attr_byte(4));
    EXPECT_EQ(row(21), "  first A");
}

TEST(TextColour, CodesMapToAttributeNumbers) {
    const std::pair<int16_t, int16_t> kCases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6},
                                                  {8, 0}, {0, 7}, {7, 7}, {9, 7}, {-1, 7}, {100, 7}};
    for (const auto& [colour, number] : kCases) EXPECT_EQ(text_colour_attr(colour), number) << colour;
}

TEST_F(Reader, ShiftJisTextAppearsAsWritten) {
    const std::optional<std::string> line = pc98::utf8_to_cp932("ぽ～ん ｶﾀｶﾅ");
    ASSERT_TRUE(line);
    write("test.tx", "\xFF" "1\r\n" + *line + "\r\n");
    show(1);
    EXPECT_EQ(row(20), "  ぽ～ん ｶﾀｶﾅ");
}

TEST_F(Reader, FindsTheFileInTheCurrentDirectoryAndKeepsItsFullPath) {
    // A directory path far longer than the 65 characters of a placeholder.
    fs::path deep = scratch_.path();
    for (int i = 0; i < 8; ++i) deep /= std::string(30, static_cast<char>('a' + i));
    fs::create_directories(deep);
    fs::current_path(deep);
    write("test.tx", kFile);
    show(3);
    EXPECT_EQ(row(20), "  last");
    EXPECT_EQ(std::string(gs.text_path), (deep / "test.tx").string());
    EXPECT_GT(std::string(gs.text_path).size(), 250u);
}

TEST_F(Reader, SearchLooksOnlyInTheCurrentDirectory) {
    char out[kTextPathBytes];
    EXPECT_TRUE(find_in_current_directory("test.tx", out, sizeof out));
    EXPECT_FALSE(find_in_current_directory("other.tx", out, sizeof out));
    EXPECT_EQ(out[0], '\0');
    EXPECT_FALSE(find_in_current_directory("../test.tx", out, sizeof out));
    EXPECT_FALSE(find_in_current_directory("", out, sizeof out));
    char small[8];
    EXPECT_FALSE(find_in_current_directory("test.tx", small, sizeof small));
    EXPECT_EQ(small[0], '\0');
}

// A missing file, or one that never opens, shows the message in the window and prompts.
TEST_F(Reader, AMissingOrUnopenableFileShowsTheMessageAndPrompts) {
    fs::create_directory("folder.tx");  // found by the search, never opened as a file
    for (const char* name : {"missing.tx", "folder.tx"}) {
        SCOPED_TRACE(name);
        gs.text_file_name = const_cast<char*>(name);
        fill_rows(19, 24, '#');
        std::string shown;
        host().set_retrace_hook([&](pc98::Machine&) {
            if (shown.empty()) shown = row(19);
        });
        machine().mouse_button(0, true);
        show(1);
        machine().mouse_button(0, false);
        host().set_retrace_hook(nullptr);
        EXPECT_EQ(shown.substr(0, 2 + 14 * 3), "##テキストデータがありません！");
        for (int y = 19; y <= 24; ++y) EXPECT_EQ(row(y), "") << y;
        EXPECT_EQ(gs.text_row, 20);
    }
}

}  // namespace
}  // namespace game::testing
