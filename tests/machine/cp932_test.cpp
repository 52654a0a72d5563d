#include "machine/cp932.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc98 {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct RoundTrip {
    const char* utf8;
    const char* cp932;
};

TEST(Cp932, RoundTrips) {
    constexpr RoundTrip kCases[] = {
        {"PC-9801", "PC-9801"},
        {"日本語", "\x93\xFA\x96\x7B\x8C\xEA"},
        {"ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},               // half-width katakana are single bytes
        {"～", "\x81\x60"},                         // U+FF5E, as in Microsoft's table
        {"①Ⅰ", "\x87\x40\x87\x54"},                // NEC row 13
        {"100万円", "100\x96\x9C\x89\x7E"},
        {"\\~", "\x5C\x7E"},                        // CP932 reads 0x5C and 0x7E as ASCII
        {"", ""},
    };
    for (const RoundTrip& c : kCases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8);
        EXPECT_EQ(utf8_to_cp932(c.utf8), std::optional<std::string>(c.cp932));
    }
}

TEST(Cp932, InvalidBytesBecomeReplacementsAndDecodingGoesOn) {
    EXPECT_EQ(cp932_to_utf8("\x80" "A"), kFffd + "A");
    EXPECT_EQ(cp932_to_utf8("A\xA0" "B"), "A" + kFffd + "B");
    EXPECT_EQ(cp932_to_utf8("\x81\x20" "x"), kFffd + " x") << "bad trail byte: only the lead is lost";
    EXPECT_EQ(cp932_to_utf8("A\x81"), "A" + kFffd) << "lead byte cut off at the end";
    EXPECT_EQ(cp932_to_utf8("\xFD\xFE\xFF"), kFffd + kFffd + kFffd);
    EXPECT_EQ(cp932_to_utf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp932, Utf8WithoutCp932FormIsRefused) {
    EXPECT_EQ(utf8_to_cp932("\xC3"), std::nullopt) << "truncated UTF-8";
    EXPECT_EQ(utf8_to_cp932("a\xFF" "b"), std::nullopt) << "invalid UTF-8";
    EXPECT_EQ(utf8_to_cp932("한"), std::nullopt) << "not in CP932";
    // glibc's decoder takes these leniently; they are not UTF-8.
    EXPECT_EQ(utf8_to_cp932("\xC0\xAF"), std::nullopt) << "overlong '/'";
    EXPECT_EQ(utf8_to_cp932("\xE0\x80\xAF"), std::nullopt) << "overlong '/'";
    EXPECT_EQ(utf8_to_cp932("\xED\xA0\x80"), std::nullopt) << "surrogate";
    EXPECT_EQ(utf8_to_cp932("\x80"), std::nullopt) << "lone continuation byte";
    EXPECT_EQ(utf8_to_cp932("\xF4\x90\x80\x80"), std::nullopt) << "beyond U+10FFFF";
    // Where each fault lies: its first byte and the bytes that belong to it, never past the end.
    struct Bad {
        std::string_view text;
        std::size_t offset, length;
    };
    constexpr Bad kBad[] = {
        {"\xF0\x81\x6D", 0, 2},          // overlong lead and one continuation, then ASCII
        {"ab\xF0\x81", 2, 2},             // the same at the end of the text
        {"\xE0\x80", 0, 2},               // overlong, cut short by the end
        {"\xED\xA0\x80" "x", 0, 3},      // a whole surrogate
        {"\xF4\x90\x80\x80", 0, 4},      // a whole code point beyond U+10FFFF
        {"\xE3\x81" "a", 0, 2},           // cut short by an ASCII byte
        {"a\x80", 1, 1},                  // a lone continuation byte
        {"\xC0", 0, 1},                   // an overlong lead alone
    };
    for (const Bad& b : kBad) {
        SCOPED_TRACE(testing::PrintToString(std::string(b.text)));
        const auto e = check_utf8(b.text);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->offset, b.offset);
        EXPECT_EQ(e->length, b.length);
        EXPECT_LE(e->offset + e->length, b.text.size());
    }
    // The edges of each range are well-formed.
    for (const char* good : {"\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
                             "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"})
        EXPECT_FALSE(check_utf8(good)) << testing::PrintToString(std::string(good));
}

// Cell words as text memory holds them: single bytes with high byte 0; two-cell characters as
// low = JIS first byte - 0x20 (bit 7 set on the right half), high = JIS second byte.
constexpr uint16_t left_half(uint16_t jis) { return static_cast<uint16_t>(((jis & 0xFF) << 8) | ((jis >> 8) - 0x20)); }
constexpr uint16_t right_half(uint16_t jis) { return static_cast<uint16_t>(left_half(jis) | 0x80); }

class CellsRow : public testing::Test {
protected:
    CellsRow() { cells_.fill(0x0020); }
    void put(std::size_t& x, uint16_t word) { cells_.at(x++) = word; }
    void put_wide(std::size_t& x, uint16_t jis) {
        put(x, left_half(jis));
        put(x, right_half(jis));
    }
    std::string row() const { return cells_row_to_utf8(cells_); }
    std::array<uint16_t, 80> cells_{};
};

TEST_F(CellsRow, BlankRowIsEightySpaces) { EXPECT_EQ(row(), std::string(80, ' ')); }

TEST_F(CellsRow, MixedRowDecodesAsShown) {
    std::size_t x = 0;
    put(x, 'A');
    put_wide(x, 0x3021);  // 亜
    put_wide(x, 0x3021);  // 亜 again: each right half belongs to the left half before it
    put(x, 0xB6);         // ｶ
    put(x, left_half(0x2A31));  // half-width two-byte ｱ, one cell
    put(x, left_half(0x2941));  // half-width two-byte A
    put(x, left_half(0x2B21));  // the empty half-width row
    put_wide(x, 0x2141);  // ～
    put(x, 0x96);         // graphic: horizontal line
    put(x, 0x00);         // control code, drawn blank
    put(x, 0x5C);
    const std::string want = "A亜亜ｶｱA ～─ \\";
    EXPECT_EQ(row().substr(0, want.size()), want);
    EXPECT_EQ(row().substr(want.size()), std::string(80 - x, ' '));
}

TEST_F(CellsRow, OrphanRightHalfStillShowsItsCharacter) {
    std::size_t x = 0;
    put(x, right_half(0x467C));  // 日 whose left half lies on the row above
    put(x, 'a');
    put(x, right_half(0x4B5C));  // 本 after a cell that is not its left half
    x = 79;
    put(x, left_half(0x386C));   // 語 whose right half wraps to the next row
    const std::string r = row();
    EXPECT_EQ(r.substr(0, std::string("日a本").size()), "日a本");
    EXPECT_EQ(r.substr(r.size() - std::string("語").size()), "語");
}

TEST_F(CellsRow, InvalidCodesGiveReplacements) {
    std::size_t x = 0;
    put(x, 0x2160);  // JIS first byte 0x80: out of range
    put(x, 0x8010);  // JIS second byte 0x80
    put(x, left_half(0x7521));  // valid JIS, but CP932 has no character there
    EXPECT_EQ(row().substr(0, 3 * kFffd.size()), kFffd + kFffd + kFffd);
}

}  // namespace
}  // namespace pc98
