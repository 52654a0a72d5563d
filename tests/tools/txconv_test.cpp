// The text converter: ".tx" and ".scr" files to and from their UTF-8 sources.
#include <gtest/gtest.h>

#include <string>

#include "text/cp932.h"
#include "text/text_files.h"

namespace {

std::string ok(const txconv::Output& out) {
    if (out.error) ADD_FAILURE() << txconv::format("in", *out.error, true);
    return out.bytes.value_or("");
}

TEST(Txconv, TxFileHasMarkerLinesCrLfAndCp932) {
    const std::string tx = ok(txconv::utf8_to_tx("@@ 0\nゼロ\n@@ 1\nｱｲｳ ぽ～ん\n\n@@ 2\n@=@x\n"));
    EXPECT_EQ(tx,
              "\x83\x5B\x83\x8D\r\n"                      // ゼロ
              "\xFF" "1\r\n"
              "\xB1\xB2\xB3\x20\x82\xDB\x81\x60\x82\xF1\r\n"  // half-width ｱｲｳ, ぽ～ん
              "\r\n"                                      // an empty line is a line
              "\xFF" "2\r\n"
              "@x\r\n");
}

TEST(Txconv, EntriesCanStartAtOneAndCommentsAreDropped) {
    EXPECT_EQ(ok(txconv::utf8_to_tx("@# about this file\n\n@@ 1\nA\n@# between lines\nB\n")),
              "\xFF" "1\r\nA\r\nB\r\n");
}

TEST(Txconv, SourceRoundTripsThroughTx) {
    const std::string source =
        "@@ 0\n"
        "最初の行\n"
        "@@ 1\n"
        "ｶﾞｲﾄﾞ ﾞﾟ｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰﾝ\n"
        "ぽ～ん　「テキスト」！？▼♪①Ⅰ㈱\n"
        "\n"
        "ＡＢＣ１２３ abc 123 \\ ~ #\n"
        "@=@はじまり\n"
        "@@ 2\n";
    const std::string tx = ok(txconv::utf8_to_tx(source));
    EXPECT_EQ(ok(txconv::tx_to_utf8(tx)), source);
}

// Every character CP932 has: decoding it and encoding it back through the converter gives the
// same text, so every character a game text can use survives a round trip.
TEST(Txconv, EveryCp932CharacterRoundTrips) {
    std::string tx = "\xFF" "1\r\n";
    int characters = 0;
    auto add = [&](const std::string& bytes) {
        if (txconv::cp932_to_utf8(bytes).ok) {
            tx += bytes + "\r\n";
            ++characters;
        }
    };
    for (int b = 0x20; b < 0x7F; ++b)
        if (b != '@') add(std::string(1, static_cast<char>(b)));
    for (int b = 0xA1; b <= 0xDF; ++b) add(std::string(1, static_cast<char>(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F) add(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    EXPECT_GT(characters, 7000);
    const std::string utf8 = ok(txconv::tx_to_utf8(tx));
    const std::string again = ok(txconv::utf8_to_tx(utf8));
    EXPECT_EQ(ok(txconv::tx_to_utf8(again)), utf8);
    // CP932 gives a few characters two codes (NEC's and IBM's rows); all others come back
    // byte for byte.
    EXPECT_EQ(again.size(), tx.size());
    size_t differing = 0;
    for (size_t i = 0; i < tx.size(); ++i) differing += tx[i] != again[i];
    EXPECT_LT(differing, 1000u);
}

TEST(Txconv, TxRoundTripsThroughSource) {
    const std::string tx = "\x82\xA0\r\n\xFF" "1\r\n\xB1\x81\x60\r\n\r\n\xFF" "2\r\n\xFF" "3\r\n@\r\n";
    EXPECT_EQ(ok(txconv::utf8_to_tx(ok(txconv::tx_to_utf8(tx)))), tx);
}

TEST(Txconv, DecodingNamesMarkerLinesAsTheReaderCountsThem) {
    // A 0xFF anywhere makes a marker line; its other bytes are dropped with a warning.
    const txconv::Output out = txconv::tx_to_utf8("A\r\nxx\xFFyy\r\nB\r\n");
    EXPECT_EQ(ok(out), "@@ 0\nA\n@@ 1\nB\n");
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0].line, 2);
    EXPECT_EQ(out.warnings[0].column, 3);
}

TEST(Txconv, SourceMistakesNameLineAndColumn) {
    struct Case {
        const char* source;
        int line;
        int column;
        const char* message;
    };
    const Case kCases[] = {
        {"@@ 1\nA\n@@ 3\n", 3, 4, "entry 3 where entry 2 was expected"},
        {"@@ 2\n", 1, 4, "entry 2 where entry 0 or 1 was expected"},
        {"@@ 0\n@@ 0\n", 2, 4, "entry 0 where entry 1 was expected"},
        {"@@ x\n", 1, 1, "an entry header is '@@ '"},
        {"text\n@@ 1\n", 1, 1, "text before the first entry header"},
        {"", 1, 1, "no entry header"},
        {"@@ 1\n@text\n", 2, 1, "a line starting with '@'"},
        {"@@ 1\nあい〜\n", 2, 3, "'〜' (U+301C) does not survive CP932; write '～' (U+FF5E) instead"},
        {"@@ 1\nab−\n", 2, 3, "(U+2212) does not survive CP932"},
        {"@@ 1\nok😀\n", 2, 3, "(U+1F600) has no CP932 form"},
        {"@@ 1\nta\tb\n", 2, 3, "control character"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.source);
        const txconv::Output out = txconv::utf8_to_tx(c.source);
        ASSERT_TRUE(out.error);
        EXPECT_FALSE(out.bytes);
        EXPECT_EQ(out.error->line, c.line);
        EXPECT_EQ(out.error->column, c.column);
        EXPECT_NE(out.error->text.find(c.message), std::string::npos) << out.error->text;
    }
}

// glibc's decoder took an overlong "/" for "/", a surrogate for U+D800 and a lone continuation
// byte for U+0000, and the message echoed the raw bytes to the terminal. Ill-formed UTF-8 is
// refused with its byte offset and its bytes in hex, in both kinds of source.
TEST(Txconv, InvalidUtf8IsRefusedWithItsByteOffset) {
    struct Case {
        std::string_view text;  // after "@@ 1\n", so byte offsets start at 5
        int column;
        const char* message;
    };
    const Case kCases[] = {
        {"a\xC0\xAF\n", 2, "invalid UTF-8 at byte offset 6: an overlong form (C0 AF)"},
        {"\xE0\x80\xAF\n", 1, "invalid UTF-8 at byte offset 5: an overlong form (E0 80 AF)"},
        {"\xF0\x80\x80\xAF\n", 1, "invalid UTF-8 at byte offset 5: an overlong form (F0 80 80 AF)"},
        {"あ\xED\xA0\x80\n", 2, "invalid UTF-8 at byte offset 8: a surrogate (ED A0 80)"},
        {"ab\x80\n", 3, "invalid UTF-8 at byte offset 7: a continuation byte without a lead byte (80)"},
        {"ab\xE3\x81\n", 3, "invalid UTF-8 at byte offset 7: a sequence cut short (E3 81)"},
        {"ab\xE3\x81", 3, "invalid UTF-8 at byte offset 7: a sequence cut short (E3 81)"},
        {"\xF4\x90\x80\x80\n", 1, "invalid UTF-8 at byte offset 5: a code point beyond U+10FFFF (F4 90 80 80)"},
        {"\xFF\n", 1, "invalid UTF-8 at byte offset 5: a byte that never occurs in UTF-8 (FF)"},
    };
    for (const Case& c : kCases) {
        const std::string source = "@@ 1\n" + std::string(c.text);
        for (const bool tx : {true, false}) {
            SCOPED_TRACE(testing::PrintToString(source) + (tx ? " to-tx" : " to-scr"));
            const txconv::Output out = tx ? txconv::utf8_to_tx(source) : txconv::utf8_to_scr(source);
            ASSERT_TRUE(out.error);
            EXPECT_FALSE(out.bytes);
            EXPECT_EQ(out.error->line, 2);
            EXPECT_EQ(out.error->column, c.column);
            EXPECT_EQ(out.error->text, c.message);
            for (const char ch : out.error->text) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << "raw byte echoed";
        }
    }
    // The first line too, and a C1 control (valid UTF-8, but a terminal acts on it).
    EXPECT_EQ(txconv::utf8_to_scr("\x80").error->text,
              "invalid UTF-8 at byte offset 0: a continuation byte without a lead byte (80)");
    EXPECT_EQ(txconv::utf8_to_scr("a\xC2\x9B" "2J\n").error->text, "control character in the text");
}

TEST(Txconv, LongLinesAreWarnedAbout) {
    const std::string line78(78, 'a'), line79(79, 'a');
    EXPECT_TRUE(txconv::utf8_to_tx("@@ 1\n" + line78 + "\n").warnings.empty());
    const txconv::Output out = txconv::utf8_to_tx("@@ 1\n" + line79 + "\n");
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0].line, 2);
}

TEST(Txconv, BadCp932IsRefusedWithItsPosition) {
    const txconv::Output out = txconv::tx_to_utf8("\xFF" "1\r\nab\x81\r\n");
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->line, 2);
    EXPECT_EQ(out.error->column, 3);
}

TEST(Txconv, ScriptsRoundTripAndKeepTheirEndMark) {
    const std::string source = "　スタッフ\nｽﾀｯﾌ ～\n\n#\nafter the mark\n";
    const std::string scr = ok(txconv::utf8_to_scr(source));
    EXPECT_EQ(scr.substr(scr.size() - 19), "#\r\nafter the mark\r\n");
    EXPECT_EQ(scr.find('\n'), scr.find('\r') + 1);
    EXPECT_EQ(ok(txconv::scr_to_utf8(scr)), source);
    const txconv::Output bare = txconv::scr_to_utf8("a\nb\r\n");
    EXPECT_EQ(ok(bare), "a\nb\n");
    EXPECT_EQ(bare.warnings.size(), 1u);  // the LF without CR
}

}  // namespace
