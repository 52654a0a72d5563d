#include "machine/cp932.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "machine/ank_graphics.h"
#include "machine/font_rom.h"

namespace pc98 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

const auto kIconvFailed = reinterpret_cast<iconv_t>(-1);  // iconv_open's error value
constexpr auto kConvertFailed = static_cast<std::size_t>(-1);

// One conversion descriptor for the length of one call.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return cd_ != kIconvFailed; }

    // Converts as much of in as it can, appending to out; returns false at an invalid or incomplete
    // sequence, leaving in at its first byte.
    bool convert(std::string_view& in, std::string& out) {
        char buffer[256];
        // iconv takes a non-const input pointer but never writes through it.
        char* src = const_cast<char*>(in.data());
        std::size_t src_left = in.size();
        bool good = true;
        while (src_left > 0) {
            char* dst = buffer;
            std::size_t dst_left = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r == kConvertFailed && errno != E2BIG) {
                good = false;
                break;
            }
        }
        in.remove_prefix(in.size() - src_left);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
        return good;
    }

private:
    iconv_t cd_;
};

void append_utf8(std::string& out, char32_t c) {
    const auto u = static_cast<uint32_t>(c);
    auto byte = [&out](uint32_t b) { out.push_back(static_cast<char>(static_cast<uint8_t>(b))); };
    if (u < 0x80) {
        byte(u);
    } else if (u < 0x800) {
        byte(0xC0 | (u >> 6));
        byte(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        byte(0xE0 | (u >> 12));
        byte(0x80 | ((u >> 6) & 0x3F));
        byte(0x80 | (u & 0x3F));
    } else {
        byte(0xF0 | (u >> 18));
        byte(0x80 | ((u >> 12) & 0x3F));
        byte(0x80 | ((u >> 6) & 0x3F));
        byte(0x80 | (u & 0x3F));
    }
}

// The standard JIS X 0208 to Shift-JIS mapping; 0 when a byte lies outside 0x21-0x7E.
uint16_t jis_pair_to_sjis(uint16_t jis) {
    unsigned first = jis >> 8;
    unsigned second = jis & 0xFFu;
    if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) return 0;
    if (first & 1u) {
        second += 0x1F;
        if (second >= 0x7F) ++second;
    } else {
        second += 0x7E;
    }
    first = ((first - 0x21) >> 1) + 0x81;
    if (first > 0x9F) first += 0x40;
    return static_cast<uint16_t>((first << 8) | second);
}

// The UTF-8 text of one row, one character at a time.
class RowWriter {
public:
    // One CP932 character of one or two bytes; a single U+FFFD when CP932 has no character there.
    void cp932(std::string_view bytes) {
        std::string decoded;
        if (cd_.ok() && cd_.convert(bytes, decoded)) out_ += decoded; else out_ += kReplacement;
    }
    void character(char32_t c) { append_utf8(out_, c); }
    void replacement() { out_ += kReplacement; }
    // A single-byte code as the ROM shows it.
    void single(uint8_t b) {
        if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) {
            const char byte = static_cast<char>(b);
            cp932(std::string_view(&byte, 1));
        } else if (const auto g = font::ank_graphic_unicode(b)) {
            character(*g);
        } else {
            character(U' ');  // control codes and unlisted graphic codes are blank in the ROM
        }
    }
    std::string finish() { return std::move(out_); }

private:
    Iconv cd_{"UTF-8", "CP932"};
    std::string out_;
};

}  // namespace

std::string cp932_to_utf8(std::string_view cp932) {
    std::string out;
    Iconv cd("UTF-8", "CP932");
    while (!cp932.empty()) {
        if (cd.ok() && cd.convert(cp932, out)) break;
        if (!cd.ok()) {
            // Without a converter only ASCII can be trusted.
            const auto b = static_cast<uint8_t>(cp932.front());
            if (b < 0x80) out.push_back(static_cast<char>(b)); else out += kReplacement;
        } else {
            out += kReplacement;
        }
        cp932.remove_prefix(1);
    }
    return out;
}

std::optional<Utf8Error> check_utf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The range of the second byte and the length, by lead byte; the rest are 80-BF.
        unsigned low = 0x80, high = 0xBF;
        std::size_t length = 0;
        const char* what = "";
        if (lead < 0xC0) {
            return Utf8Error{i, 1, "a continuation byte without a lead byte"};
        } else if (lead < 0xC2) {
            length = 2;
            low = 0x100;  // nothing fits: C0 and C1 start only overlong forms
            what = "an overlong form";
        } else if (lead < 0xE0) {
            length = 2;
        } else if (lead < 0xF0) {
            length = 3;
            if (lead == 0xE0) low = 0xA0, what = "an overlong form";
            if (lead == 0xED) high = 0x9F, what = "a surrogate";
        } else if (lead < 0xF5) {
            length = 4;
            if (lead == 0xF0) low = 0x90, what = "an overlong form";
            if (lead == 0xF4) high = 0x8F, what = "a code point beyond U+10FFFF";
        } else {
            return Utf8Error{i, 1, "a byte that never occurs in UTF-8"};
        }
        // The continuation bytes that follow, up to the sequence's length and the text's end.
        std::size_t n = 1;
        while (n < length && i + n < text.size() && byte(i + n) >= 0x80 && byte(i + n) <= 0xBF) ++n;
        // A second byte out of its lead's range: the error spans the bytes present, never past the
        // text's end (a short text ending an overlong form, say).
        if (n > 1 && (byte(i + 1) < low || byte(i + 1) > high)) return Utf8Error{i, n, what};
        if (n < length) return Utf8Error{i, n, "a sequence cut short"};
        i += length;
    }
    return std::nullopt;
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
    // glibc's decoder is lenient: it takes an overlong "/" for "/" and a surrogate for a character.
    if (check_utf8(utf8)) return std::nullopt;
    Iconv cd("CP932", "UTF-8");
    std::string out;
    if (!cd.ok() || !cd.convert(utf8, out)) return std::nullopt;
    return out;
}

std::string cells_row_to_utf8(std::span<const uint16_t> codes) {
    RowWriter row;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const uint16_t code = codes[i];
        const auto low = static_cast<uint8_t>(code & 0xFFu);
        const auto high = static_cast<uint8_t>(code >> 8);
        if (high == 0) {
            row.single(low);
            continue;
        }
        if (high < 0x21 || high > 0x7E) {
            row.replacement();
            continue;
        }
        const auto jis = static_cast<uint16_t>((((low & 0x7Fu) + 0x20u) << 8) | high);
        if (jis >= font::kHalfWidthFirst && jis <= font::kHalfWidthLast) {
            switch (jis >> 8) {
                case 0x29: row.single(high); break;
                case 0x2A: row.single(static_cast<uint8_t>(high + 0x80)); break;
                default: row.character(U' '); break;
            }
            continue;
        }
        const bool right_half = (low & 0x80u) != 0;
        if (right_half && i > 0 && codes[i - 1] == (code & 0xFF7Fu)) continue;
        const uint16_t sjis = jis_pair_to_sjis(jis);
        if (sjis == 0) {
            row.replacement();
            continue;
        }
        const std::array<char, 2> pair = {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFFu)};
        row.cp932(std::string_view(pair.data(), pair.size()));
    }
    return row.finish();
}

uint16_t sjis_pair_to_jis(uint16_t sjis) {
    unsigned lead = sjis >> 8, trail = sjis & 0xFFu;
    lead -= lead <= 0x9F ? 0x70 : 0xB0;
    if (trail >= 0x80) --trail;
    unsigned high = 2 * lead;
    if (trail >= 0x9E) trail -= 0x5E;
    else --high;
    trail -= 0x1F;
    return static_cast<uint16_t>(((high & 0xFFu) << 8) | (trail & 0xFFu));
}

}  // namespace pc98
