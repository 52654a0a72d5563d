// The scenario texts hold every entry the game shows, each fitting the rows it is shown in, and
// the scroll scripts end with their mark. The files are read as the game reads them: lines end in
// CR LF, a line holding 0xFF starts the next entry, and a shown line ends at its first control byte.
#include <map>

#include <algorithm>

#include "game_data.h"
#include "machine/font_rom.h"

namespace {

using Entries = std::vector<std::vector<std::string>>;   // entry n = lines after the n-th marker

Entries read_entries(const std::string& name) {
    const auto bytes = game_data::read(name);
    EXPECT_TRUE(bytes.has_value()) << name;
    Entries entries(1);
    if (!bytes) return entries;
    std::string line;
    auto finish = [&] {
        if (line.find('\xFF') != std::string::npos) {
            entries.emplace_back();
        } else {
            std::size_t end = 0;
            while (end < line.size() && static_cast<unsigned char>(line[end]) >= 0x20) ++end;
            entries.back().push_back(line.substr(0, end));
        }
        line.clear();
    };
    for (std::uint8_t b : *bytes) {
        if (b == '\n') {
            finish();
            continue;
        }
        line.push_back(static_cast<char>(b));
    }
    if (!line.empty()) finish();
    return entries;
}

// Lines as the reader takes them from the file: physical lines, the CR kept, for length checks.
std::size_t longest_physical_line(const std::vector<std::string>& lines) {
    std::size_t m = 0;
    for (const auto& l : lines) m = std::max(m, l.size());
    return m;
}

struct Use {
    int first, last;
    int rows;            // rows the entry may take
    bool prompt = false; // a page prompt stands at the right of the fourth (or the last low) row
};

void check_uses(const std::string& file, const Entries& e, const std::vector<Use>& uses) {
    for (const Use& u : uses)
        for (int n = u.first; n <= u.last; ++n) {
            SCOPED_TRACE(file + " entry " + std::to_string(n));
            ASSERT_LT(static_cast<std::size_t>(n), e.size()) << "the entry is missing";
            const auto& lines = e[static_cast<std::size_t>(n)];
            ASSERT_FALSE(lines.empty()) << "the entry is empty";
            EXPECT_LE(static_cast<int>(lines.size()), u.rows);
            // A line of 79 bytes or more would run on into a second row.
            EXPECT_LE(longest_physical_line(lines), 78u);
            if (u.prompt) {
                const std::size_t row = u.rows == 5 ? 3 : 2;   // row 23 in the window, row 24 below
                if (lines.size() > row) {
EXPECT_LE(lines[row].size(), 74u) << "the ▼ would cover the text";
}
            }
        }
}

TEST(Texts, SameHoldsEveryEntryTheGameShowsAndEachFitsItsRows) {
    const Entries e = read_entries("same.tx");
    // Opening message: from row 6 at column 0, lines of up to 79 bytes.
    ASSERT_GT(e.size(), 1u);
    EXPECT_FALSE(e[1].empty());
    EXPECT_LE(e[1].size(), 12u);
    EXPECT_LE(longest_physical_line(e[1]), 79u);
    check_uses("same.tx", e,
               {
                   {11, 11, 5}, {12, 12, 5, true}, {13, 13, 5, true}, {14, 14, 5}, {15, 15, 5, true},
                   {16, 16, 4}, {17, 17, 5, true}, {18, 18, 4}, {20, 20, 5}, {23, 23, 5, true}, {27, 27, 5, true},
                   {65, 65, 5}, {66, 69, 5, true}, {70, 73, 4}, {75, 76, 4}, {77, 77, 5, true}, {78, 78, 4},
                   {80, 80, 5, true}, {81, 86, 4}, {87, 87, 5, true},
                   // The lower area (rows 22-24); the money stands on row 24 after 21 and 32, and
                   // the prize on row 23 after 31.
                   {2, 2, 3}, {19, 19, 3}, {21, 21, 2}, {22, 22, 3}, {24, 24, 3}, {29, 29, 3}, {31, 31, 1},
                   {32, 32, 2}, {33, 33, 3}, {42, 42, 3, true}, {43, 43, 3, true},
                   {34, 41, 3, true}, {44, 51, 3, true}, {52, 64, 3, true}, {88, 98, 3, true},
               });
}

TEST(Texts, TheHorseIsDrawnSoThatItsLegsTailAndEyeAreWhereTheRaceAnimatesThem) {
    const Entries e = read_entries("same.tx");
    ASSERT_GT(e.size(), 28u);
    const auto& horse = e[28];
    // Three rows: the body, the tail row and the legs; the fourth row of each horse's four is its name.
    ASSERT_EQ(horse.size(), 3u);
    const std::string legs1 = "  \x81\x5F\x81\x5F \x81\x5E\x81\x5E ";   // "  ＼＼ ／／ "
    const std::string legs2 = " \x81\x5E\x81\x5E   \x81\x5F\x81\x5F";   // " ／／   ＼＼"
    EXPECT_EQ(horse[2], legs1);
    EXPECT_EQ(legs1.size(), legs2.size());
    EXPECT_GE(horse[0].size(), 15u);
    EXPECT_EQ(horse[0].substr(11, 4), ">\xDF>>") << "the head the victory animation nods, with the eye at column 12";
    EXPECT_EQ(horse[1][2], '(') << "the tail the victory animation wags";
    for (const auto& l : horse) EXPECT_LE(l.size(), 16u) << "a horse near the post stays on its rows";
}

TEST(Texts, FightHoldsEveryEntryAndTheResultPagesLeaveRoomForTheNumbers) {
    const Entries e = read_entries("fight.tx");
    check_uses("fight.tx", e,
               {{1, 1, 5}, {2, 6, 5, true}, {24, 27, 5, true}, {30, 41, 5, true}, {43, 44, 5, true}});
    ASSERT_GT(e.size(), 29u);
    // The numbers are printed at columns 20 and 52 (the lines start at column 2).
    auto blank_at = [](const std::string& line, int column) {
        for (int c = column; c < column + 4; ++c) {
            const auto i = static_cast<std::size_t>(c - 2);
            if (i < line.size() && line[i] != ' ') return false;
        }
        return true;
    };
    const auto& p28 = e[28];
    ASSERT_GE(p28.size(), 4u);
    EXPECT_LE(p28.size(), 5u);
    for (int row : {21, 22, 23})
        for (int col : {20, 52}) EXPECT_TRUE(blank_at(p28[static_cast<std::size_t>(row - 20)], col)) << "page 28 row " << row << " column " << col;
    const auto& p29 = e[29];
    ASSERT_GE(p29.size(), 2u);
    EXPECT_LE(p29.size(), 5u);
    EXPECT_TRUE(blank_at(p29[0], 20));
    EXPECT_TRUE(blank_at(p29[1], 20));
    EXPECT_TRUE(blank_at(p29[1], 52));
    // The labels stand left of the numbers.
    EXPECT_LT(p28[1].find_first_not_of(' '), 18u);
}

TEST(Texts, ShoukaiHoldsTheIntroductionAndTheStaffScene) {
    const Entries e = read_entries("shoukai.tx");
    check_uses("shoukai.tx", e, {{1, 11, 5, true}, {13, 41, 5, true}});
    // Pages 10 and 11 stand under the four busts, whose lower pair (revealed at y 187, 158 lines
    // high) reaches down to y 344 over rows 20 and 21: their text keeps to rows 22 and 23, which
    // the scene clears from y 346.
    for (std::size_t n : {10u, 11u}) {
        SCOPED_TRACE("shoukai.tx entry " + std::to_string(n));
        ASSERT_GT(e.size(), n);
        const auto& lines = e[n];
        ASSERT_GE(lines.size(), 3u);
        EXPECT_LE(lines.size(), 4u);
        EXPECT_TRUE(lines[0].empty() && lines[1].empty()) << "text on rows 20-21 covers the busts";
    }
}

std::vector<std::string> script_lines(const std::string& name) {
    const auto bytes = game_data::read(name);
    EXPECT_TRUE(bytes.has_value()) << name;
    std::vector<std::string> lines;
    std::string line;
    for (std::uint8_t b : bytes.value_or(std::vector<std::uint8_t>{})) {
        if (b == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(b));
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(Texts, ScrollScriptsRollTheirLinesAndEndWithTheMark) {
    for (const char* name : {"yokoku.scr", "staff.scr"}) {
        SCOPED_TRACE(name);
        const auto lines = script_lines(name);
        std::size_t mark = 0;
        while (mark < lines.size() && !(lines[mark].size() > 0 && lines[mark][0] == '#')) ++mark;
        ASSERT_LT(mark, lines.size()) << "no end mark";
        EXPECT_GE(mark, 5u) << "the show has lines";
        EXPECT_LE(mark, 24u) << "each line takes about five seconds to rise";
        for (std::size_t i = 0; i < mark; ++i) EXPECT_LE(lines[i].size(), 79u) << "line " << i + 1 << " would be split";
    }
}

TEST(Texts, TheStaffCreditsRollPastTheLastPortraitNotOverIt) {
    // The credits rise over "maria3a.pex", left at 216,102 by the staff scene: 192 pixels wide,
    // text columns 27-50. Their lines keep those columns blank, so no yellow text crosses her face.
    // A line is shown from column 1.
    const auto lines = script_lines("staff.scr");
    for (std::size_t n = 0; n < lines.size() && !(lines[n].size() > 0 && lines[n][0] == '#'); ++n) {
        const std::string& l = lines[n];
        for (std::size_t i = 0; i < l.size();) {
            const auto b = static_cast<unsigned char>(l[i]);
            const bool two = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            const bool blank = b == ' ' || (two && i + 1 < l.size() && b == 0x81 && static_cast<unsigned char>(l[i + 1]) == 0x40);
            const int first = 1 + static_cast<int>(i), last = first + (two ? 1 : 0);
            EXPECT_TRUE(blank || last < 27 || first > 50) << "line " << n + 1 << " has text at column " << first;
            i += two ? 2 : 1;
        }
    }
}

}  // namespace

namespace {

// Every two-byte character of the texts has a glyph in the font ROM, so nothing vanishes on screen.
TEST(Texts, EveryCharacterHasAGlyph) {
    for (const char* name : {"same.tx", "fight.tx", "shoukai.tx", "yokoku.scr", "staff.scr"}) {
        SCOPED_TRACE(name);
        const auto bytes = game_data::read(name);
        ASSERT_TRUE(bytes.has_value());
        const auto& b = *bytes;
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (b[i] == 0xFF) {   // an entry marker: the rest of its line is not shown
                while (i < b.size() && b[i] != '\n') ++i;
                continue;
            }
            const bool lead = (b[i] >= 0x81 && b[i] <= 0x9F) || (b[i] >= 0xE0 && b[i] <= 0xFC);
            if (!lead) continue;
            ASSERT_LT(i + 1, b.size());
            const std::uint8_t s1 = b[i], s2 = b[i + 1];
            ++i;
            int a = s1 >= 0xE0 ? s1 - 0x40 : s1;
            int j1 = (a - 0x81) * 2 + 0x21, j2 = 0;
            if (s2 >= 0x9F) {
                ++j1;
                j2 = s2 - 0x7E;
            } else {
                j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
            }
            const auto jis = static_cast<std::uint16_t>((j1 << 8) | j2);
            if (jis == 0x2121 || pc98::font::is_half_width(jis)) continue;
            const auto glyph = pc98::font::kanji(jis);
            const bool blank = std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t v) { return v == 0; });
            EXPECT_FALSE(blank) << "no glyph for Shift-JIS " << std::hex << int{s1} << int{s2} << " at byte " << std::dec << i;
        }
    }
}

}  // namespace
