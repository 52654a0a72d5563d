#pragma once
// Conversions between the game's Shift-JIS text (read as Microsoft's CP932, which adds NEC's row 13 and
// the IBM extensions) and UTF-8, for host text input, standard-error echoes and text-screen dumps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc98 {

// Never fails: each byte that does not start a valid character becomes U+FFFD and decoding goes on
// with the next byte.
std::string cp932_to_utf8(std::string_view cp932);

// The first sequence of a text that is not well-formed UTF-8 (overlong, a surrogate, beyond
// U+10FFFF, a continuation byte without its lead, a sequence cut short), or nothing.
struct Utf8Error {
    std::size_t offset = 0;  // of the sequence's first byte
    std::size_t length = 1;  // of the bytes that belong to it, at least 1
    const char* what = "";   // "an overlong form", ...
};
std::optional<Utf8Error> check_utf8(std::string_view text);

// Empty when the text is not well-formed UTF-8 (see check_utf8) or holds a character CP932 lacks.
std::optional<std::string> utf8_to_cp932(std::string_view utf8);

// One row of text-memory code words back to UTF-8. Single-byte cells (high byte 0) decode as CP932,
// their graphic codes as the characters the ROM draws and blank codes as spaces; a two-cell character
// is written once, for its left half, or for a right half whose left half is missing; NEC's half-width
// two-byte cells decode as the single-byte character they show. Invalid codes give U+FFFD.
std::string cells_row_to_utf8(std::span<const uint16_t> codes);

// The standard Shift-JIS to JIS X 0208 mapping of a lead byte (high) and trail byte (low). The
// pair is not checked: callers that may meet invalid pairs test them first.
uint16_t sjis_pair_to_jis(uint16_t sjis);

}  // namespace pc98
