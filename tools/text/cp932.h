// CP932 (Windows Shift-JIS) to and from UTF-8, with the place of the first character that does
// not convert: the machine's codec, and a character-by-character pass to find a failure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace txconv {

struct Conversion {
    bool ok = false;
    std::string text;      // the converted text when ok
    size_t bad_offset = 0; // byte offset in the input of the first character that failed
};

Conversion utf8_to_cp932(std::string_view utf8);
Conversion cp932_to_utf8(std::string_view cp932);

}  // namespace txconv
