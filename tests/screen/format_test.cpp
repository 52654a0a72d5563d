// The formatter: flags, widths, precisions, conversions, and the bound of its buffer.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "fixture.h"

namespace game {
namespace {

using testing::ScreenMachine;
using testing::sjis;

std::string format(const char* fmt, const std::vector<FormatArg>& args, size_t capacity = 256) {
    std::vector<char> out(capacity, '#');
    const size_t n = format_text(out, fmt, args);
    EXPECT_EQ(out[n], '\0');
    return std::string(out.data(), n);
}

struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* want;
};

TEST(FormatText, Directives) {
    const FormatCase kCases[] = {
        {"%-05d", {42}, "42000"},             // left-justified pads with the pad character too
        {"%05d", {-42}, "-0042"},             // the sign goes before zero padding
        {"%5d", {-42}, "  -42"},
        {"%-5d|", {-42}, "-42  |"},
        {"%5s", {"ab"}, "   ab"},
        {"%-5s|", {"ab"}, "ab   |"},
        {"%05s", {"ab"}, "000ab"},
        {"%.2s", {"abcd"}, "ab"},
        {"%.s", {"abc"}, "abc"},              // a bare "." leaves the precision unset
        {"%.0s|", {"abc"}, "|"},
        {"%.*s", {3, "abcdef"}, "abc"},
        {"%*d", {4, 7}, "   7"},
        {"%2d", {12345}, "12345"},            // a width never cuts
        {"%X", {255}, "FF"},
        {"%x", {255}, "ff"},
        {"%x", {0xBEEF}, "beef"},
        {"%o", {8}, "10"},
        {"%u", {-1}, "65535"},                // 16 bits, zero-extended
        {"%d", {100000}, "-31072"},           // 16 bits, sign-extended
        {"%d", {-32768}, "-32768"},
        {"%ld", {100000}, "100000"},
        {"%Ld", {INT32_MIN}, "-2147483648"},
        {"%lu", {-1}, "4294967295"},
        {"%lX", {0xABCDEF}, "ABCDEF"},
        {"%08lx", {0x1234}, "00001234"},
        {"%D %U %O %S", {-5, 5, 9, "s"}, "-5 5 11 s"},  // letter case ignored, except X's digits
        {"%c%c", {0x141, 'b'}, "Ab"},         // the low byte
        {"%3c", {'z'}, "  z"},
        {"%%", {}, "%"},
        {"100%% %q", {}, "100% q"},           // an unknown letter stands for itself
        {"%0-5d", {42}, "0-5d"},              // flags only in their order: "-" after "0" is no flag
        {"%5", {}, "5"},
        {"100%", {}, "100"},                  // a lone "%" at the end ends the output
        {"%d|%s|", {}, "0||"},                // missing arguments convert 0 and ""
        {"%s|%d", {7, "x"}, "|0"},            // an argument of the other kind likewise
        {"\x88\x9f%d", {1}, "\x88\x9f" "1"},  // Shift-JIS bytes are copied as they are
    };
    for (const FormatCase& c : kCases) EXPECT_EQ(format(c.fmt, c.args), c.want) << c.fmt;
}

TEST(FormatText, StringWithoutPrecisionCopiesAtMost256Bytes) {
    const std::string long_text(300, 'a');
    EXPECT_EQ(format("%s", {long_text.c_str()}, 1024).size(), 256u);
    EXPECT_EQ(format("%.300s", {long_text.c_str()}, 1024).size(), 300u);
}

TEST(FormatText, OutputIsCutAtTheBufferEnd) {
    EXPECT_EQ(format("abcdef", {}, 4), "abc");
    EXPECT_EQ(format("%10d", {1}, 6), "     ");
    EXPECT_EQ(format("x", {}, 1), "");
    // A cut through a two-byte character drops its lead byte.
    EXPECT_EQ(format("a\x88\x9f", {}, 3), "a");
    EXPECT_EQ(format("\x88\x9f" "a", {}, 3), "\x88\x9f");
}

TEST(FormatText, FarStringsAreReadFromMachineMemory) {
    ScreenMachine t;
    const pc98::FarPtr p = t.machine.alloc_conventional(16);
    const std::string text = sjis("漢字");
    t.machine.write_block(p, std::span(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1));
    EXPECT_EQ(format("[%6s]", {p}), "[  " + text + "]");
    EXPECT_EQ(format("[%.2s]", {p}), "[" + text.substr(0, 2) + "]");
}

TEST(TextPrintf, WritesTheFormattedText) {
    ScreenMachine t;
    text_printf_at(3, 2, "%5d%s%c", -42, sjis("円").c_str(), '!');
    EXPECT_EQ(t.row(2), "     -42円!");
    text_locate(0, 4);
    text_printf("%04X", 0xBEEFu);
    EXPECT_EQ(t.row(4), "BEEF");
}

TEST(TextPrintf, OverlongOutputStopsAtTheBufferEnd) {
    ScreenMachine t;
    const std::string long_text(400, 'a');
    text_printf_at(0, 0, "%.400s", long_text.c_str());
    EXPECT_EQ(text_state.cursor.off, 2 * 255) << "255 bytes and the NUL fill the 256-byte buffer";
    EXPECT_EQ(t.code(255 % 80, 255 / 80), 0x0020) << "the cell after them is untouched";

    // 128 two-byte characters: the 255th byte would be a lone lead byte.
    std::string kanji;
    for (int i = 0; i < 128; ++i) kanji += "\x88\x9f";
    text_printf_at(0, 10, "%.300s", kanji.c_str());
    EXPECT_EQ(text_state.cursor.off, 2 * (800 + 254));
    EXPECT_EQ(text_state.pending_lead, 0) << "no lead byte is left waiting for the next output";
}

}  // namespace
}  // namespace game
