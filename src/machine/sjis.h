// The programs' own texts are written in UTF-8 and turned into the Shift-JIS bytes the machine
// shows at compile time, with the text codec's CP932 mapping:
//     constexpr const char* kQuit = sjis<"終了しますか？">;
// A character CP932 lacks, or UTF-8 that is not well formed, stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/cp932_table.h"

namespace pc98 {

// A string literal as a template argument.
template <size_t N>
struct Utf8Literal {
    char text[N];
    consteval Utf8Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

namespace detail {

constexpr uint16_t cp932_code(char32_t c) {
    size_t lo = 0, hi = std::size(kCp932Table);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (kCp932Table[mid].code_point < c) lo = mid + 1;
        else hi = mid;
    }
    if (lo == std::size(kCp932Table) || kCp932Table[lo].code_point != c)
        throw "a character of the text has no CP932 code";  // not a constant: the build stops here
    return kCp932Table[lo].code;
}

// Calls `put` with each CP932 byte of the UTF-8 text (its terminating NUL left out).
template <size_t N, class Put>
constexpr void each_cp932_byte(const Utf8Literal<N>& s, Put put) {
    const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s.text[i])); };
    for (size_t i = 0; i + 1 < N;) {
        const char32_t b0 = byte(i);
        char32_t c = 0;
        size_t length = 1;
        if (b0 < 0x80) c = b0;
        else if ((b0 & 0xE0) == 0xC0) c = b0 & 0x1F, length = 2;
        else if ((b0 & 0xF0) == 0xE0) c = b0 & 0x0F, length = 3;
        else throw "the text is not UTF-8 of the Basic Multilingual Plane";
        if (i + length >= N) throw "the text ends inside a UTF-8 sequence";
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) throw "the text is not well-formed UTF-8";
            c = c << 6 | (byte(i + k) & 0x3F);
        }
        i += length;
        const uint16_t code = cp932_code(c);
        if (code > 0xFF) put(static_cast<char>(code >> 8));
        put(static_cast<char>(code & 0xFF));
    }
}

template <Utf8Literal S>
consteval size_t cp932_length() {
    size_t n = 0;
    each_cp932_byte(S, [&](char) { ++n; });
    return n;
}

template <Utf8Literal S>
consteval auto to_cp932() {
    std::array<char, cp932_length<S>() + 1> out{};
    size_t n = 0;
    each_cp932_byte(S, [&](char b) { out[n++] = b; });
    return out;
}

template <Utf8Literal S>
inline constexpr auto kCp932Bytes = to_cp932<S>();

}  // namespace detail

// The NUL-terminated Shift-JIS bytes of a UTF-8 literal, in static storage.
template <Utf8Literal S>
inline constexpr const char* sjis = detail::kCp932Bytes<S>.data();

// The same, with its length known to the compiler (no NUL counted).
template <Utf8Literal S>
inline constexpr size_t sjis_length = detail::kCp932Bytes<S>.size() - 1;

}  // namespace pc98
