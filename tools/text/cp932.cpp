/*
 * Tries the whole string through the pc98 codec first, and only when that fails goes over it a
 * character at a time to find the byte offset of the first refusal. The two directions learn of a
 * failure differently: towards CP932 the codec returns no value, towards UTF-8 it leaves U+FFFD in
 * the result.
 */
#include "text/cp932.h"

#include <algorithm>
#include <optional>

#include "machine/cp932.h"

namespace txconv {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD: what the codec makes of a bad byte

size_t utf8_char_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// 0x82 starts a two-byte character; 0x41 and the half-width katakana 0xB1 stand alone.
size_t cp932_char_length(unsigned char lead) { return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1; }

}  // namespace

Conversion utf8_to_cp932(std::string_view utf8) {
    Conversion out;
    if (std::optional<std::string> all = pc98::utf8_to_cp932(utf8)) {
        out.ok = true;
        out.text = std::move(*all);
        return out;
    }
    for (size_t i = 0; i < utf8.size();) {
        // The min keeps a character cut off by the end of the input within the string.
        const size_t n = std::min(utf8_char_length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        if (!pc98::utf8_to_cp932(utf8.substr(i, n))) {
            out.bad_offset = i;
            return out;
        }
        i += n;
    }
    out.bad_offset = utf8.size();  // only the whole failed: an incomplete character at the end
    return out;
}

Conversion cp932_to_utf8(std::string_view cp932) {
    Conversion out;
    std::string all = pc98::cp932_to_utf8(cp932);
    if (all.find(kReplacement) == std::string::npos) {
        out.ok = true;
        out.text = std::move(all);
        return out;
    }
    for (size_t i = 0; i < cp932.size();) {
        const size_t n = std::min(cp932_char_length(static_cast<unsigned char>(cp932[i])), cp932.size() - i);
        if (pc98::cp932_to_utf8(cp932.substr(i, n)).find(kReplacement) != std::string::npos) {
            out.bad_offset = i;
            return out;
        }
        i += n;
    }
    return out;
}

}  // namespace txconv
