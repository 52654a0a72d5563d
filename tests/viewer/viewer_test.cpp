// The scroll viewer on a headless machine: the display-area table, the glide of a line from the
// hidden row one raster line per retrace, and the rules of the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/text.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "viewer/dos_text_file.h"
#include "viewer/viewer.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using pc98::testing::TestMachine;

// What the CRT shows at one retrace.
struct Frame {
    uint8_t raster;
    uint16_t area0_start;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// A headless machine in a scratch directory of its own, with the library's variables reset.
class Viewer : public ::testing::Test {
protected:
    // text_state and display_areas are globals that outlive a test, so they are reset before the
    // next one starts.
    Viewer() {
        text_state = TextState{};
        display_areas = DisplayAreaTable{};
        t_.host.set_retrace_hook([this](pc98::Machine& m) {
            frames_.push_back({m.state().crt.smooth_raster, m.state().crt.area_start[0]});
        });
    }
    // The hook writes to frames_, which is destroyed before the machine, so it is taken out first.
    ~Viewer() override {
        t_.host.set_retrace_hook(nullptr);
    }

    void write_script(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the viewer opens it. Binary mode keeps the CR and Ctrl-Z bytes as given.
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // The program name goes in before the pointers are taken, since inserting moves the strings.
    // As for a real main, argv ends with a null that argc does not count.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "kavel2");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return kavel2_main(static_cast<int>(args.size()), argv.data());
    }

    // 80 cells of text memory (single-byte characters only) from column `col` of memory row
    // `row` on, running into the next row as the text does; trailing spaces trimmed.
    std::string memory_row(int row, int from = 0) {
        std::string s;
        const auto text = t_.machine.text_memory();
        for (int col = from; col < from + 80; ++col) {
            const size_t at = static_cast<size_t>(row * kTextRowBytes + 2 * col);
            s.push_back(text[at + 1] == 0 ? static_cast<char>(text[at]) : '?');
        }
        // For a blank row the search gives npos, and npos + 1 is 0, so the result is empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    uint8_t memory_attr(int row, int col) {
        return t_.machine.text_memory()[pc98::kTextPlaneBytes + static_cast<size_t>(row * kTextRowBytes + 2 * col)];
    }

    // Records every line that the viewer writes into the composing rows, as the glide begins.
    void watch_lines(int first_row) {
        // Replaces the constructor's hook, hence the recording of frames again. Raster 1 comes
        // once for each row travelled, so a line is listed once when the script is run with a
        // travel of one row, and several times with more.
        t_.host.set_retrace_hook([this, first_row](pc98::Machine& m) {
            frames_.push_back({m.state().crt.smooth_raster, m.state().crt.area_start[0]});
            if (m.state().crt.smooth_raster != 1) return;
            for (int row = first_row; row <= kComposeRow; ++row) shown_.push_back(memory_row(row, 1));
        });
    }

    pc98::testing::ScratchDir scratch_{"kavel2_test"};
    TestMachine t_;
    std::vector<Frame> frames_;
    std::vector<std::string> shown_;
};

// 23 lines from row 0, one from offset 1000 and one from row 24 make up the 25 of the screen.
// Memory row 23 belongs to none of them, which hides it.
TEST_F(Viewer, DisplayAreasSplitTheScreenAroundAHiddenRow) {
    set_display_areas(kSplitRows, kBandRows, kBandStart);
    const auto& crt = t_.machine.state().crt;
    EXPECT_EQ(crt.area_count, 3);
    EXPECT_EQ(crt.area_start[0], 0);
    EXPECT_EQ(crt.area_lines[0], 23);
    EXPECT_EQ(crt.area_start[1], 1000);
    EXPECT_EQ(crt.area_lines[1], 1);
    EXPECT_EQ(crt.area_start[2], 24 * 160);
    EXPECT_EQ(crt.area_lines[2], 1);
}

// Without a split the band comes first, 5 lines from 320, and the rest is 25 - 5 = 20 lines from
// row 5, offset 800. An area that would have no lines is left out: 20 + 5 uses up the screen, and
// so does 25 alone.
TEST_F(Viewer, DisplayAreasWithoutASplitAndCountsCutAtTheScreenEnd) {
    set_display_areas(0, 5, 320);
    EXPECT_EQ(display_areas.count, 2);
    EXPECT_EQ(display_areas.entries[0].start, 320);
    EXPECT_EQ(display_areas.entries[0].lines, 5);
    EXPECT_EQ(display_areas.entries[1].start, 5 * 160);
    EXPECT_EQ(display_areas.entries[1].lines, 20);
    set_display_areas(20, 5, 0);
    EXPECT_EQ(display_areas.count, 2) << "split + band reaches row 25: one area fewer";
    set_display_areas(25, 1, 0);
    EXPECT_EQ(display_areas.count, 1);
    EXPECT_EQ(t_.machine.state().crt.area_count, 1);
}

// The valid areas are 0 to 2. For 3 and -1 the call returns 0 at once, without waiting for a
// retrace.
TEST_F(Viewer, ScrollAreaOutsideTheAreasSetDoesNothing) {
    set_display_areas(kSplitRows, kBandRows, kBandStart);
    const uint64_t before = t_.machine.retraces();
    EXPECT_EQ(scroll_area(3, 1, 2, 1), 0);
    EXPECT_EQ(scroll_area(-1, 1, 2, 1), 0);
    EXPECT_EQ(t_.machine.retraces(), before);
    EXPECT_EQ(t_.machine.state().crt.area_start[0], 0);
}

TEST_F(Viewer, ScrollRangesOfEachArea) {
    struct Case { int16_t area; uint8_t upper, lower; };
    // The upper value is 32 less the area's first screen row, or 0 for row 0; the lower is its
    // number of lines less one, so 23 lines give 22.
    constexpr Case kCases[] = {{0, 0, 22}, {1, 32 - 23, 0}, {2, 32 - 24, 0}};
    for (const Case& c : kCases) {
        set_display_areas(kSplitRows, kBandRows, kBandStart);
        EXPECT_EQ(scroll_area(c.area, 0, 1, 1), 1);
        EXPECT_EQ(t_.machine.state().crt.scroll_upper, c.upper) << "area " << c.area;
        EXPECT_EQ(t_.machine.state().crt.scroll_lower, c.lower) << "area " << c.area;
    }
}

TEST_F(Viewer, ALineGlidesUpOneRasterLinePerRetraceFifteenPerRow) {
    write_script("a.scr", "HELLO\r\n#\r\n");
    frames_.clear();
    watch_lines(kComposeRow);
    EXPECT_EQ(run({"a.scr", "1", "0", "1", "3", "1", "4"}), 0);
    // The line sits in the hidden composing row when the glide starts.
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.front(), "HELLO");
    // Rows 0-22 show memory from offset 0, the band shows offset 1000, and the glide moves
    // area 0 by one raster line a retrace and a row every 15 retraces.
    std::vector<Frame> want;
    // Raster 0 has no frame of its own between rows: raster 15 of one row is followed by raster 1
    // of the next, 160 further on. Three rows make 45 frames.
    for (uint16_t row = 0; row < 3; ++row)
        for (uint8_t raster = 1; raster <= 15; ++raster) want.push_back({raster, static_cast<uint16_t>(160 * row)});
    const auto first = std::find(frames_.begin(), frames_.end(), Frame{1, 0});
    ASSERT_NE(first, frames_.end());
    // One frame more than the glide is needed, as the frame after it is read below.
    ASSERT_GE(static_cast<size_t>(frames_.end() - first), want.size() + 1);
    EXPECT_EQ(std::vector<Frame>(first, first + static_cast<ptrdiff_t>(want.size())), want);
    const Frame after = *(first + static_cast<ptrdiff_t>(want.size()));
    EXPECT_EQ(after.raster, 0);
    EXPECT_EQ(after.area0_start, 3 * 160) << "the line has risen three rows and stays for the pause";
    // The finish: one area from offset 0, scroll registers at 0, screen cleared.
    const auto& crt = t_.machine.state().crt;
    EXPECT_EQ(crt.area_count, 1);
    EXPECT_EQ(crt.area_start[0], 0);
    EXPECT_EQ(crt.scroll_upper, 0);
    EXPECT_EQ(crt.scroll_lower, 0);
    EXPECT_EQ(crt.smooth_raster, 0);
    EXPECT_EQ(memory_row(kComposeRow), "");
    EXPECT_EQ(text_state.cursor_visible, 0);
}

// 20 rows at 15 retraces are 300 for each line, 700 in all with the pause, which leaves no time
// for a wait between the lines.
TEST_F(Viewer, EachLineTravelsTheRowsAndTheFinishWaits) {
    write_script("b.scr", "ONE\r\nTWO\r\n");
    const uint64_t before = t_.machine.retraces();
    run({"b.scr", "1", "0", "1", "20", "1", "6"});
    // Two lines of 20 rows at 15 retraces each, then the 100-retrace pause.
    EXPECT_EQ(t_.machine.retraces() - before, 2u * 300 + 100);
}

TEST_F(Viewer, ScriptRules) {
    struct Case {
        const char* name;
        std::string script;
        const char* mode;
        const char* smooth;
        std::vector<std::string> lines;  // the composing rows as each glide starts
    };
    // From column 1 the row holds 79 of the 80 letters A, and the last falls into column 0 of the
    // next row. B is lost where the line is split, and memory_row, reading 80 cells from column 1,
    // shows CDEF, 75 blanks and that A.
    const std::string long_line = std::string(80, 'A') + "BCDEF";
    // A line loses its last byte, normally the line feed, so TWO without a line end is shown as
    // TW.
    const std::vector<Case> kCases = {
        {"second line is the mark", "FIRST\r\n#SECOND\r\nTHIRD\r\n", "1", "1", {"FIRST"}},
        {"first line is the mark in mode 1: shown, the mark is looked for after it",
         "#MARK\r\nNEXT\r\n", "1", "1", {"#MARK", "NEXT"}},
        // The 80th character runs into column 0 of memory row 24, which nothing blanks.
        {"85 characters: 80, then 4 without the split byte", long_line + "\r\n#\r\n", "1", "1",
         {std::string(80, 'A'), "CDEF" + std::string(75, ' ') + "A"}},
        {"no end mark: the file's end ends it", "ONE\r\nTWO", "1", "1", {"ONE", "TW"}},
        {"a Ctrl-Z ends a text file", "ONE\r\n\x1aTWO\r\n", "1", "1", {"ONE"}},
    };
    for (const Case& c : kCases) {
        shown_.clear();
        watch_lines(kComposeRow);
        write_script("c.scr", c.script);
        run({"c.scr", c.mode, "0", c.smooth, "1", "1", "4"});
        EXPECT_EQ(shown_, c.lines) << c.name;
    }
}

// The block fills rows kComposeRow - 3 to kComposeRow, so one sample yields four strings. L5 is
// followed by the mark, so its block does not glide.
TEST_F(Viewer, ModeTwoShowsBlocksOfFourLines) {
    write_script("d.scr", "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\n#\r\n");
    shown_.clear();
    watch_lines(kComposeRow - 3);
    run({"d.scr", "2", "0", "1", "1", "1", "4"});
    ASSERT_EQ(shown_.size(), 4u) << "one block glides; the second ends at the mark before its scroll";
    EXPECT_EQ(shown_, (std::vector<std::string>{"L1", "L2", "L3", "L4"}));
}

// Unlike mode 1, which shows a first line that begins with the mark, mode 2 checks it before
// showing anything; raster 0 in every frame means that no glide took place.
TEST_F(Viewer, ModeTwoShowsNothingWhenTheFirstLineIsTheMark) {
    write_script("e.scr", "#MARK\r\nNEXT\r\n");
    frames_.clear();
    const uint64_t before = t_.machine.retraces();
    run({"e.scr", "2", "0", "1", "5", "1", "4"});
    EXPECT_EQ(t_.machine.retraces() - before, 100u) << "only the finish's pause";
    for (const Frame& f : frames_) EXPECT_EQ(f.raster, 0);
}

TEST_F(Viewer, ModeTwoReadsALongLineInPiecesThatFit) {
    // With the line feed the line has 201 bytes: 83 + 83 + 35. The first two pieces keep 82, three
    // more than a row holds from column 1.
    const std::string line(200, 'x');
    write_script("f.scr", line + "\r\nEND\r\n#\r\n");
    shown_.clear();
    watch_lines(kComposeRow - 3);
    run({"f.scr", "2", "0", "1", "1", "1", "4"});
    // Pieces of 83, 83 and 35 bytes (the line feed included), each losing its last byte; a row
    // from column 1 holds 79 of them, and the next row's blanking takes the overflow.
    ASSERT_EQ(shown_.size(), 4u);
    EXPECT_EQ(shown_[0], std::string(79, 'x'));
    EXPECT_EQ(shown_[1], std::string(79, 'x'));
    EXPECT_EQ(shown_[2], std::string(34, 'x'));
    EXPECT_EQ(shown_[3], "END");
}

// With smooth at 0 the travel of 20 rows costs no retraces, and the 100 are those of the final
// pause.
TEST_F(Viewer, SmoothZeroLeavesTheAreaStill) {
    write_script("g.scr", "STILL\r\n#\r\n");
    frames_.clear();
    const uint64_t before = t_.machine.retraces();
    run({"g.scr", "1", "0", "0", "20", "1", "4"});
    for (const Frame& f : frames_) {
        EXPECT_EQ(f.raster, 0);
        EXPECT_EQ(f.area0_start, 0);
    }
    EXPECT_EQ(t_.machine.retraces() - before, 100u);
}

// The program still runs to its finish, as the 100 retraces of the pause show.
TEST_F(Viewer, AModeOtherThanOneOrTwoShowsNothing) {
    write_script("h.scr", "LINE\r\n#\r\n");
    const uint64_t before = t_.machine.retraces();
    run({"h.scr", "3", "0", "1", "1", "1", "4"});
    EXPECT_EQ(t_.machine.retraces() - before, 100u);
    EXPECT_EQ(memory_row(kComposeRow), "");
}

TEST_F(Viewer, ColourOfTheComposedLine) {
    write_script("i.scr", "GREEN\r\n#\r\n");
    std::vector<uint8_t> attrs;
    t_.host.set_retrace_hook([&](pc98::Machine&) {
        // Raster 1 occurs once, for one line travelling one row. The expected attribute is that of
        // colour 4, the last argument.
        if (t_.machine.state().crt.smooth_raster == 1) attrs.push_back(memory_attr(kComposeRow, 1));
    });
    run({"i.scr", "1", "0", "1", "1", "1", "4"});
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_EQ(attrs[0], text_attr_byte(4));
}

TEST_F(Viewer, AMissingScriptATooLongNameOrADirectoryCannotBeOpened) {
    write_script("abcdefghi.scr", "X\r\n#\r\n");  // 13 characters: fits
    t_.machine.state().console.line_len = 0;
    fs::create_directory("dir.scr");
    for (const char* name : {"missing.scr", "abcdefghij.scr", "dir.scr"}) {
        testing::internal::CaptureStderr();
        const uint64_t before = t_.machine.retraces();
        EXPECT_NE(run({name, "1", "0", "1", "20", "1", "4"}), 0);
        // A failed open returns before any retrace, so not even the final pause is run.
        EXPECT_EQ(t_.machine.retraces(), before) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't open file"), std::string::npos) << name;
    }
    EXPECT_EQ(run({"abcdefghi.scr", "1", "0", "0", "1", "1", "4"}), 0);
}

TEST_F(Viewer, FewerThanSevenArgumentsShowTheUsage) {
    EXPECT_NE(run({"a.scr", "1", "0", "1", "20", "1"}), 0);
    // rfind from position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(memory_row(0).rfind("usage: kavel2", 0), 0u);
}

TEST(DosTextFile, TranslatesLineEndsAndPeeksWithoutTaking) {
    const pc98::testing::ScratchDir scratch("dos_text");
    std::ofstream("lines.txt", std::ios::binary) << "ab\r\ncd\rx\r\n\r\n";
    DosTextFile f("lines.txt");
    ASSERT_TRUE(f.is_open());
    std::array<char, 16> buf{};
    EXPECT_EQ(f.peek(), 'a');
    ASSERT_TRUE(f.read_line(buf));
    EXPECT_STREQ(buf.data(), "ab\n");
    ASSERT_TRUE(f.read_line(buf));
    EXPECT_STREQ(buf.data(), "cd\rx\n") << "a lone CR stays";
    EXPECT_EQ(f.peek(), '\n');
    // Two bytes leave room for one character and the zero, just enough for the line feed of the
    // empty line.
    ASSERT_TRUE(f.read_line(std::span(buf).first(2)));
    EXPECT_STREQ(buf.data(), "\n");
    EXPECT_EQ(f.peek(), EOF);
    // Filled so that the failed read at the file's end can be seen to leave the buffer alone.
    buf.fill('z');
    EXPECT_FALSE(f.read_line(buf));
    EXPECT_EQ(buf[0], 'z');
}

}  // namespace
}  // namespace game
