// Writes the CP932 mapping of the text codec as a C++ table, sorted by code point, for the
// conversion of the programs' UTF-8 literals at compile time:
//   cp932_table OUT.h
// Every one- and two-byte code the codec decodes is taken; a character that several codes
// decode to (NEC's and IBM's duplicates) gets the code the codec encodes it as.
#include <cstdio>
#include <map>
#include <string>

#include "machine/cp932.h"

namespace {

char32_t single_code_point(const std::string& utf8) {
    const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    if (utf8.size() == 1 && b(0) < 0x80) return b(0);
    if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    return 0;  // not one character of the Basic Multilingual Plane
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: cp932_table OUT.h\n", stderr);
        return 2;
    }
    std::map<char32_t, unsigned> table;
    const auto take = [&](const std::string& code) {
        const std::string utf8 = pc98::cp932_to_utf8(code);
        const char32_t c = single_code_point(utf8);
        if (c == 0 && code != std::string(1, '\0')) return;
        if (utf8 == "\xEF\xBF\xBD") return;  // U+FFFD: the codec has no character there
        const std::optional<std::string> back = pc98::utf8_to_cp932(utf8);
        if (!back || back->empty() || back->size() > 2) return;
        unsigned value = 0;
        for (unsigned char byte : *back) value = value << 8 | byte;
        table.emplace(c, value);
    };
    for (unsigned b = 0; b < 0x100; ++b) take(std::string(1, static_cast<char>(b)));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            take(std::string{static_cast<char>(lead), static_cast<char>(trail)});

    const std::string out = argv[1];
    const std::string temp = out + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (f == nullptr) {
        std::perror(temp.c_str());
        return 1;
    }
    std::fprintf(f, "// Written by cp932_table from the text codec's mapping; not to be edited.\n#pragma once\n\n");
    std::fprintf(f, "#include <cstdint>\n\nnamespace pc98 {\n\n");
    std::fprintf(f, "struct Cp932Entry {\n    char32_t code_point;\n    uint16_t code;  // a byte, or lead << 8 | trail\n};\n\n");
    std::fprintf(f, "inline constexpr Cp932Entry kCp932Table[] = {\n");
    for (const auto& [c, code] : table) std::fprintf(f, "    {0x%04X, 0x%X},\n", static_cast<unsigned>(c), code);
    std::fprintf(f, "};\n\n}  // namespace pc98\n");
    const bool written = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), out.c_str()) != 0) {
        std::perror(out.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
