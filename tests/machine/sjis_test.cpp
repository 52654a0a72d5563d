// The game's own texts, written in UTF-8 in the sources and turned into Shift-JIS at compile
// time: each gives exactly the bytes of the text as the game shows it, every such literal in the
// sources is one of them, and the compile-time table is the text codec's mapping.
#include "machine/sjis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cp932.h"

namespace pc98 {
namespace {

// One text in three forms. The bytes are spelled out by hand and serve as the reference: the
// compile-time result is compared with them, and they are decoded at run time and compared with
// the UTF-8. The views own nothing and point at data that lasts for the whole run.
struct Text {
    std::string_view utf8;
    std::string_view bytes;     // the Shift-JIS the player sees
    std::string_view compiled;  // what sjis<> made of the same literal
};

// A macro, because sjis<> needs the literal itself as its template argument, which a function
// parameter could not supply. Using one literal for both fields also keeps the UTF-8 and the
// compiled form from drifting apart.
#define TEXT(literal, hex) Text{literal, hex, sjis<literal>}

// The texts as the game's rules give them, with their Shift-JIS bytes.
const Text kTexts[] = {
    TEXT("Mouse.comを起動するか、Mouse.sysを組み込んでから再起動してください。", "\x4d\x6f\x75\x73\x65\x2e\x63\x6f\x6d\x82\xf0\x8b\x4e\x93\xae\x82\xb7\x82\xe9\x82\xa9\x81\x41\x4d\x6f\x75\x73\x65\x2e\x73\x79\x73\x82\xf0\x91\x67\x82\xdd\x8d\x9e\x82\xf1\x82\xc5\x82\xa9\x82\xe7\x8d\xc4\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42"),  // startup.cpp
    TEXT("カレントディレクトリにＯＲＢＡ１．ＥＸＥがありません。　ディレクトリを確認してください。", "\x83\x4a\x83\x8c\x83\x93\x83\x67\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xc9\x82\x6e\x82\x71\x82\x61\x82\x60\x82\x50\x81\x44\x82\x64\x82\x77\x82\x64\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\x81\x40\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xf0\x8a\x6d\x94\x46\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42"),  // startup.cpp
    TEXT("システム", "\x83\x56\x83\x58\x83\x65\x83\x80"),  // windows.cpp
    TEXT("サウンド", "\x83\x54\x83\x45\x83\x93\x83\x68"),  // windows.cpp
    TEXT("終了", "\x8f\x49\x97\xb9"),  // windows.cpp
    TEXT("戻る", "\x96\xdf\x82\xe9"),  // windows.cpp
    TEXT("終了しますか？", "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48"),  // windows.cpp
    TEXT("はい 　 いいえ", "\x82\xcd\x82\xa2\x20\x81\x40\x20\x82\xa2\x82\xa2\x82\xa6"),  // windows.cpp
    TEXT("はい　いいえ", "\x82\xcd\x82\xa2\x81\x40\x82\xa2\x82\xa2\x82\xa6"),  // windows.cpp
    TEXT("%d％", "\x25\x64\x81\x93"),  // scenes.cpp
    TEXT("0％", "\x30\x81\x93"),  // scenes.cpp
    TEXT("\x1B[24;77H\x1B[5;33m▼\x1B[0m", "\x1b\x5b\x32\x34\x3b\x37\x37\x48\x1b\x5b\x35\x3b\x33\x33\x6d\x81\xa5\x1b\x5b\x30\x6d"),  // text_window.cpp
    TEXT("\x1B[25;77H\x1B[5;33m▼\x1B[0m", "\x1b\x5b\x32\x35\x3b\x37\x37\x48\x1b\x5b\x35\x3b\x33\x33\x6d\x81\xa5\x1b\x5b\x30\x6d"),  // text_window.cpp
    TEXT("テキストデータがありません！", "\x83\x65\x83\x4c\x83\x58\x83\x67\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x49"),  // text_reader.cpp
    TEXT("所持金は %d 万円です", "\x8f\x8a\x8e\x9d\x8b\xe0\x82\xcd\x20\x25\x64\x20\x96\x9c\x89\x7e\x82\xc5\x82\xb7"),  // hall.cpp
    TEXT(" 赤 ", "\x20\x90\xd4\x20"),  // roulette.cpp
    TEXT(" 黒 ", "\x20\x8d\x95\x20"),  // roulette.cpp
    TEXT("偶数 ", "\x8b\xf4\x90\x94\x20"),  // roulette.cpp
    TEXT("奇数 ", "\x8a\xef\x90\x94\x20"),  // roulette.cpp
    TEXT("前半 ", "\x91\x4f\x94\xbc\x20"),  // roulette.cpp
    TEXT("後半 ", "\x8c\xe3\x94\xbc\x20"),  // roulette.cpp
    TEXT("上段 ", "\x8f\xe3\x92\x69\x20"),  // roulette.cpp
    TEXT("中段 ", "\x92\x86\x92\x69\x20"),  // roulette.cpp
    TEXT("下段 ", "\x89\xba\x92\x69\x20"),  // roulette.cpp
    TEXT("が当たりです！", "\x82\xaa\x93\x96\x82\xbd\x82\xe8\x82\xc5\x82\xb7\x81\x49"),  // roulette.cpp
    TEXT(" ディーラーの目です！", "\x20\x83\x66\x83\x42\x81\x5b\x83\x89\x81\x5b\x82\xcc\x96\xda\x82\xc5\x82\xb7\x81\x49"),  // roulette.cpp
    TEXT("儲けは %d 万円です", "\x96\xd7\x82\xaf\x82\xcd\x20\x25\x64\x20\x96\x9c\x89\x7e\x82\xc5\x82\xb7"),  // roulette.cpp
    TEXT("１番 ﾃﾂﾉｶﾌﾞﾄﾘ", "\x82\x50\x94\xd4\x20\xc3\xc2\xc9\xb6\xcc\xde\xc4\xd8"),  // horse_race.cpp
    TEXT("２番 ﾊﾔﾃﾖｳｺｳ", "\x82\x51\x94\xd4\x20\xca\xd4\xc3\xd6\xb3\xba\xb3"),  // horse_race.cpp
    TEXT("３番 ｷﾞﾝｶﾞﾃｲｵｳ", "\x82\x52\x94\xd4\x20\xb7\xde\xdd\xb6\xde\xc3\xb2\xb5\xb3"),  // horse_race.cpp
    TEXT("４番 ｻｸﾗﾌﾌﾞｷｵ", "\x82\x53\x94\xd4\x20\xbb\xb8\xd7\xcc\xcc\xde\xb7\xb5"),  // horse_race.cpp
    TEXT("５番 ﾄﾞﾗｺﾞﾝｵｰ", "\x82\x54\x94\xd4\x20\xc4\xde\xd7\xba\xde\xdd\xb5\xb0"),  // horse_race.cpp
    TEXT("  ＼＼ ／／ ", "\x20\x20\x81\x5f\x81\x5f\x20\x81\x5e\x81\x5e\x20"),  // horse_race.cpp
    TEXT(" ／／   ＼＼", "\x20\x81\x5e\x81\x5e\x20\x20\x20\x81\x5f\x81\x5f"),  // horse_race.cpp
    TEXT("各馬の賭け率は、 %d倍　%d倍　%d倍　%d倍  %d倍　です。", "\x8a\x65\x94\x6e\x82\xcc\x93\x71\x82\xaf\x97\xa6\x82\xcd\x81\x41\x20\x25\x64\x94\x7b\x81\x40\x25\x64\x94\x7b\x81\x40\x25\x64\x94\x7b\x81\x40\x25\x64\x94\x7b\x20\x20\x25\x64\x94\x7b\x81\x40\x82\xc5\x82\xb7\x81\x42"),  // horse_race.cpp
    TEXT("%d 番が優勝です！", "\x25\x64\x20\x94\xd4\x82\xaa\x97\x44\x8f\x9f\x82\xc5\x82\xb7\x81\x49"),  // horse_race.cpp
    TEXT("賞金は %d 万円です。", "\x8f\xdc\x8b\xe0\x82\xcd\x20\x25\x64\x20\x96\x9c\x89\x7e\x82\xc5\x82\xb7\x81\x42"),  // horse_race.cpp
    TEXT("  >ﾟ>>", "\x20\x20\x3e\xdf\x3e\x3e"),  // horse_race.cpp
    TEXT(">ﾟ>>  ", "\x3e\xdf\x3e\x3e\x20\x20"),  // horse_race.cpp
    TEXT("ﾟ", "\xdf"),  // horse_race.cpp
    TEXT("|ｺﾞ|", "\x7c\xba\xde\x7c"),  // horse_race.cpp
    TEXT("|ﾙ |", "\x7c\xd9\x20\x7c"),  // horse_race.cpp
    TEXT("64kb以上の圧縮ファイルは取り扱えません！", "\x36\x34\x6b\x62\x88\xc8\x8f\xe3\x82\xcc\x88\xb3\x8f\x6b\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcd\x8e\xe6\x82\xe8\x88\xb5\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81\x49"),  // picture.cpp
    TEXT("グラフィックデータがありません！", "\x83\x4f\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4e\x83\x66\x81\x5b\x83\x5e\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x49"),  // picture.cpp
    TEXT("グラフィックファイルを開けません！", "\x83\x4f\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4e\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x81\x49"),  // picture.cpp
};

#undef TEXT

// Turns the bytes into readable text, so that a failed comparison prints digits instead of raw
// Shift-JIS: 8Fh 49h becomes "8f 49 ".
std::string hex(std::string_view s) {
    std::string out;
    // Two digits, a space and the terminating zero fill it exactly.
    char buffer[4];
    // The loop variable must be unsigned: as a negative char, 82h would be widened to ffffff82 and
    // no longer fit the buffer.
    for (unsigned char c : s) {
        std::snprintf(buffer, sizeof buffer, "%02x ", c);
        out += buffer;
    }
    return out;
}

TEST(GameTexts, EachLiteralCompilesToTheBytesOfItsText) {
    for (const Text& t : kTexts) {
        EXPECT_EQ(hex(t.compiled), hex(t.bytes)) << t.utf8;
        // The first check alone would pass if the table and the compiler shared a wrong byte.
        // Decoding the same bytes with the run-time codec ties them to the text as well.
        EXPECT_EQ(cp932_to_utf8(t.bytes), t.utf8) << "the bytes read back as the text";
    }
}

// The literal texts of sjis<"..."> in a source file, escapes of control characters undone.
std::vector<std::string> literals_in(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty string and so no literals; the count in the test
    // that calls this would then come out short.
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string source = ss.str();
    // The group takes plain characters or a backslash with whatever follows it, so an escaped
    // quote does not end the literal. The quote must come straight after the opening bracket,
    // which leaves out uses such as sjis<literal>. Being static, the pattern is built once for all
    // files.
    static const std::regex kLiteral(R"re(sjis<"((?:[^"\\]|\\.)*)">)re");
    std::vector<std::string> found;
    // The matches refer into source, so it has to stay alive and unchanged through the loop; raw
    // is a copy.
    for (auto it = std::sregex_iterator(source.begin(), source.end(), kLiteral); it != std::sregex_iterator(); ++it) {
        const std::string raw = (*it)[1];
        std::string text;
        for (size_t i = 0; i < raw.size(); ++i) {
            // Takes exactly two hex digits, and the bound makes sure both are there. In
            // \x1B[24;77H the digits 1B become the escape character; i moves on by 3 and the loop
            // adds one more, which puts it on the bracket.
            if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
                text.push_back(static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16)));
                i += 3;
            } else if (raw[i] == '\\' && i + 1 < raw.size()) {
                text.push_back(raw[++i]);
            } else {
                text.push_back(raw[i]);
            }
        }
        found.push_back(text);
    }
    return found;
}

TEST(GameTexts, EveryLiteralInTheSourcesIsOneOfTheTexts) {
    // Holds views of the literals in kTexts, so nothing is copied. The lookup compares contents,
    // so a std::string read from a file can be searched for directly.
    std::set<std::string_view> known;
    for (const Text& t : kTexts) known.insert(t.utf8);
    size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PROJECT_SOURCE_DIR "/src")) {
        const auto ext = entry.path().extension();
        // Other kinds of file in the tree, and directories without such a suffix, are passed over.
        if (ext != ".cpp" && ext != ".h") continue;
        if (entry.path().filename() == "sjis.h") continue;  // its own usage example
        for (const std::string& text : literals_in(entry.path())) {
            // Counts occurrences, not different texts: a literal written in two places counts
            // twice.
            ++seen;
            EXPECT_TRUE(known.contains(text)) << entry.path().filename() << ": \"" << text << "\" is not checked here";
        }
    }
    // The check in the loop finds a literal that has no row in kTexts; this one finds a row whose
    // literal has gone from the sources, or a literal used a second time. Adding or removing a
    // text therefore means changing both places.
    EXPECT_EQ(seen, std::size(kTexts)) << "each text is written once in the sources";
}

// Sends each code of the table through the codec to UTF-8 and back; it must return as the same
// bytes. A code whose character the codec would encode differently fails here.
TEST(Cp932Table, IsTheCodecsMapping) {
    for (const Cp932Entry& e : kCp932Table) {
        std::string bytes;
        // Codes above FFh are two bytes with the lead byte first, so 8160h gives 81h 60h;
        // half-width kana such as B1h are a single byte.
        if (e.code > 0xFF) bytes.push_back(static_cast<char>(e.code >> 8));
        bytes.push_back(static_cast<char>(e.code & 0xFF));
        const std::string utf8 = cp932_to_utf8(bytes);
        // ASSERT stops at the first entry that differs, so one fault does not print a message for
        // the rest of the table.
        ASSERT_EQ(utf8_to_cp932(utf8), bytes) << "U+" << std::hex << static_cast<unsigned>(e.code_point);
    }
}

TEST(Cp932Table, TheTildesAndTheHalfWidthKana) {
    EXPECT_EQ(std::string_view(sjis<"～">), "\x81\x60") << "the full-width tilde is 8160h";
    // Half-width kana take one byte each, and the sound mark is a character of its own.
    EXPECT_EQ(std::string_view(sjis<"ｱﾟ">), "\xb1\xdf");
    // The font draws 5Ch as a yen sign and 7Eh as an overline, but that concerns only their
    // shapes: the codes are those of the ASCII backslash and tilde.
    EXPECT_EQ(std::string_view(sjis<"~\\">), "~\\") << "the ASCII half stays ASCII";
    // Counts bytes, not characters, and no terminating zero: two kanji of two bytes each.
    EXPECT_EQ(sjis_length<"終了">, 4u);
    // The wave dash looks much like the full-width tilde, but 8160h belongs to the tilde alone, so
    // a source text must be written with that character.
    for (const Cp932Entry& e : kCp932Table) EXPECT_NE(e.code_point, U'\u301C') << "the wave dash has no code of its own";
}

}  // namespace
}  // namespace pc98
