/*
 * Converts in both directions between UTF-8 sources and the CP932 text files, line by line. Each
 * public conversion runs its body inside run(), which turns a Failure thrown at any depth into
 * Output::error, so the helpers can give up without passing codes back. The UTF-8 side is checked
 * as a whole before it is split, since the later steps index characters by their lead bytes.
 * encode_line and decode_line then do the work for a single line, and the bodies add the headers,
 * markers and line ends around it.
 */
#include "text/text_files.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "machine/cp932.h"
#include "source_lines.h"
#include "text/cp932.h"

namespace txconv {

namespace {

// CP932 trail bytes stop at 0xFC, so a search for this byte never hits the second half of a
// character.
constexpr unsigned char kMarker = 0xFF;
constexpr size_t kTxRowBytes = 78;   // a longer line takes more than one row of the text window
constexpr size_t kScrRowBytes = 80;  // a longer script line is split by the viewer

// Thrown by fail() and caught in run(); it carries the position along with the text.
struct Failure {
    Message message;
};

[[noreturn]] void fail(int line, int column, std::string text) { throw Failure{{line, column, std::move(text)}}; }

// Column (in characters, from 1) of byte offset `at` in a UTF-8 line.
int char_column(std::string_view line, size_t at) {
    int column = 1;
    // Continuation bytes (10xxxxxx) are not counted: offset 3, just after one three-byte
    // character, is column 2.
    for (size_t i = 0; i < at && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    return column;
}

size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

std::string code_point_name(std::string_view ch) {
    uint32_t cp = 0;
    const auto lead = static_cast<unsigned char>(ch[0]);
    const size_t n = utf8_length(lead);
    // The shift leaves just the payload bits of the lead byte. For E3 81 82, n is 3 and the mask
    // 0x0F, giving 3; the two following bytes add six bits each, which makes U+3042.
    cp = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t i = 1; i < n && i < ch.size(); ++i) cp = cp << 6 | (static_cast<unsigned char>(ch[i]) & 0x3F);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Refuses a source that is not well-formed UTF-8, naming the byte offset in the file and the
// bytes in hex: they are never echoed as they are, since a terminal would act on them.
void check_source(std::string_view source) {
    const std::optional<pc98::Utf8Error> bad = pc98::check_utf8(source);
    if (!bad) return;
    // An error at offset 0 has no line before it, and offset - 1 would wrap round to the largest
    // size_t and make rfind search the whole source.
    const size_t lf = bad->offset == 0 ? std::string_view::npos : source.rfind('\n', bad->offset - 1);
    const size_t from = lf == std::string_view::npos ? 0 : lf + 1;
    int line = 1;
    for (size_t i = 0; i < from; ++i) line += source[i] == '\n';
    std::string bytes;
    for (size_t i = 0; i < bad->length; ++i) {
        // Room for a space, two hex digits and the terminating zero.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", static_cast<unsigned char>(source[bad->offset + i]));
        bytes += hex;
    }
    fail(line, char_column(source.substr(from), bad->offset - from),
         "invalid UTF-8 at byte offset " + std::to_string(bad->offset) + ": " + bad->what + " (" + bytes + ")");
}

// One UTF-8 line to CP932. Refuses control characters and characters that CP932 would not
// give back unchanged (glibc maps a few look-alikes, such as U+301C, one way only).
std::string encode_line(std::string_view line, int line_no) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        // C0 controls, DEL, and the C1 controls U+0080-U+009F (C2 80 - C2 9F).
        const bool c1 = b == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) < 0xA0;
        // A tab is refused here too, being below 0x20.
        if (b < 0x20 || b == 0x7F || c1) fail(line_no, char_column(line, i), "control character in the text");
    }
    const Conversion enc = utf8_to_cp932(line);
    if (!enc.ok) {
        const size_t at = enc.bad_offset;
        const std::string_view ch = line.substr(at, utf8_length(static_cast<unsigned char>(line[at])));
        fail(line_no, char_column(line, at), "'" + std::string(ch) + "' (" + code_point_name(ch) + ") has no CP932 form");
    }
    // A successful encoding is not enough: the bytes are decoded again and compared with the line,
    // so that text converted to a file and back stays the same.
    const Conversion back = cp932_to_utf8(enc.text);
    if (!back.ok || back.text != line) {
        // The first differing byte may lie inside a character, so the offset is moved back to its
        // lead byte. If E2 80 96 came back as E2 88 A5, the difference is at byte 1 and the
        // character reported starts at byte 0.
        size_t at = 0;
        while (back.ok && at < line.size() && at < back.text.size() && line[at] == back.text[at]) ++at;
        while (at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
        const std::string_view ch = line.substr(at, utf8_length(static_cast<unsigned char>(line[at])));
        std::string hint;
        // Up to this offset both strings are equal, so the same offset finds the replacement
        // character in the decoded text.
        if (back.ok) {
            const std::string_view got =
                std::string_view(back.text).substr(at, utf8_length(static_cast<unsigned char>(back.text[at])));
            hint = "; write '" + std::string(got) + "' (" + code_point_name(got) + ") instead";
        }
        fail(line_no, char_column(line, at),
             "'" + std::string(ch) + "' (" + code_point_name(ch) + ") does not survive CP932" + hint);
    }
    return enc.text;
}

std::string decode_line(std::string_view bytes, int line_no) {
    // Looking at single bytes is enough, because CP932 trail bytes start at 0x40 and leave out
    // 0x7F: no half of a two-byte character can be taken for a control. Columns here are bytes,
    // not characters.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x20 || bytes[i] == 0x7F)
            fail(line_no, static_cast<int>(i) + 1, "control byte in the text");
    }
    const Conversion dec = cp932_to_utf8(bytes);
    if (!dec.ok) fail(line_no, static_cast<int>(dec.bad_offset) + 1, "not a CP932 character");
    return dec.text;
}

// Lines of a CP932 file, each meant to end in CR LF.
std::vector<std::string_view> file_lines(std::string_view s, std::vector<Message>& warnings) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < s.size()) {
        const size_t lf = s.find('\n', start);
        // Each pass adds exactly one line, so the count so far plus one is the number of the
        // current line.
        const int line_no = static_cast<int>(lines.size()) + 1;
        if (lf == std::string_view::npos) {
            // A last line without LF is kept as text and only warned about; a file that does end
            // in LF gets no extra empty line.
            warnings.push_back({line_no, 1, "the last line has no line end"});
            lines.push_back(s.substr(start));
            break;
        }
        std::string_view line = s.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        else
            warnings.push_back({line_no, static_cast<int>(line.size()) + 1, "line ends in LF without CR"});
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

// The body writes warnings straight into the result, so those collected before a failure are still
// reported beside the error. When it throws, the assignment to bytes never happens, which leaves
// exactly one of bytes and error set. Other exceptions, such as std::bad_alloc, pass through to
// the caller.
template <typename F>
Output run(F&& body) {
    Output out;
    try {
        out.bytes = body(out.warnings);
    } catch (const Failure& f) {
        out.error = f.message;
    }
    return out;
}

// "@@ 12" with or without trailing spaces gives 12. "@@", "@@ ", "@@ 1x", "@@ -1", a second space
// before the number and a number too large for int all give no value.
std::optional<int> header_number(std::string_view line) {
    if (line.substr(0, 3) != "@@ ") return std::nullopt;
    std::string_view rest = line.substr(3);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    int n = -1;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // from_chars stops quietly at the first character it cannot use, so the end position must be
    // compared as well as the error code.
    if (ec != std::errc() || end != rest.data() + rest.size() || rest.empty() || n < 0) return std::nullopt;
    return n;
}

}  // namespace

Output utf8_to_tx(std::string_view source) {
    return run([&](std::vector<Message>& warnings) {
        check_source(source);
        std::string out;
        // From the first header on, this is the number the next header must carry: after 1 and 2,
        // a header 4 fails because 3 was expected.
        int expected = -1;  // -1: before the first header
        const std::vector<std::string_view> lines = tools::source_lines(source);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int line_no = static_cast<int>(i) + 1;
            std::string_view line = lines[i];
            // Comments are dropped before any other test, so they may also stand ahead of the
            // first header.
            if (line.substr(0, 2) == "@#") continue;
            if (line.substr(0, 2) == "@@") {
                const std::optional<int> n = header_number(line);
                if (!n) fail(line_no, 1, "an entry header is '@@ ' and the entry number");
                if (expected < 0 ? (*n != 0 && *n != 1) : *n != expected)
                    fail(line_no, 4, "entry " + std::to_string(*n) + " where entry " +
                                         (expected < 0 ? std::string("0 or 1") : std::to_string(expected)) +
                                         " was expected");
                // Entry 0 gets no marker: it is the text ahead of the first marker in the file.
                if (*n > 0) out += static_cast<char>(kMarker) + std::to_string(*n) + "\r\n";
                expected = *n + 1;
                continue;
            }
            if (line.substr(0, 2) == "@=") {
                // What follows the prefix is plain text even if it begins with '@', so "@=@@ 5"
                // yields the text "@@ 5".
                line.remove_prefix(2);
            } else if (!line.empty() && line[0] == '@') {
                fail(line_no, 1, "a line starting with '@' is an entry header '@@ N', a comment '@#' or text after '@='");
            }
            if (expected < 0) {
                if (line.empty()) continue;
                fail(line_no, 1, "text before the first entry header; start with '@@ 0' or '@@ 1'");
            }
            const std::string encoded = encode_line(line, line_no);
            // The size is in CP932 bytes without the line end: 39 full-width characters make 78
            // and fit, 40 make 80 and are warned about.
            if (encoded.size() > kTxRowBytes)
                warnings.push_back({line_no, 1, "line of " + std::to_string(encoded.size()) +
                                                    " bytes takes more than one row of the text window"});
            out += encoded + "\r\n";
        }
        if (expected < 0) fail(1, 1, "no entry header ('@@ 1')");
        return out;
    });
}

Output tx_to_utf8(std::string_view tx) {
    return run([&](std::vector<Message>& warnings) {
        std::string out;
        // Entries are numbered by counting markers; the digits in the file are only compared with
        // the count. If the third marker line says 7, a warning is given and the source gets "@@
        // 3".
        int entry = 0;
        bool entry_zero_open = false;
        const std::vector<std::string_view> lines = file_lines(tx, warnings);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int line_no = static_cast<int>(i) + 1;
            const std::string_view line = lines[i];
            const size_t marker = line.find(static_cast<char>(kMarker));
            if (marker != std::string_view::npos) {
                ++entry;
                if (line != static_cast<char>(kMarker) + std::to_string(entry))
                    warnings.push_back({line_no, static_cast<int>(marker) + 1,
                                        "marker line of entry " + std::to_string(entry) +
                                            " has other bytes; they are dropped"});
                out += "@@ " + std::to_string(entry) + "\n";
                continue;
            }
            // The header for entry 0 is written once, and only if some line comes before the first
            // marker.
            if (entry == 0 && !entry_zero_open) {
                out += "@@ 0\n";
                entry_zero_open = true;
            }
            std::string text = decode_line(line, line_no);
            // Without the prefix, utf8_to_tx would take the line for a header or comment, or
            // refuse it; it strips the prefix again on the way back.
            if (!text.empty() && text[0] == '@') text.insert(0, "@=");
            out += text + "\n";
        }
        return out;
    });
}

// A script has no entries, so '@' has no special meaning here and every source line becomes one
// line of output.
Output utf8_to_scr(std::string_view source) {
    return run([&](std::vector<Message>& warnings) {
        check_source(source);
        std::string out;
        const std::vector<std::string_view> lines = tools::source_lines(source);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int line_no = static_cast<int>(i) + 1;
            const std::string encoded = encode_line(lines[i], line_no);
            if (encoded.size() > kScrRowBytes)
                warnings.push_back({line_no, 1, "line of " + std::to_string(encoded.size()) +
                                                    " bytes is split by the viewer, and loses a byte"});
            out += encoded + "\r\n";
        }
        return out;
    });
}

Output scr_to_utf8(std::string_view scr) {
    return run([&](std::vector<Message>& warnings) {
        std::string out;
        const std::vector<std::string_view> lines = file_lines(scr, warnings);
        // The sources use a bare LF, whatever line end the script had.
        for (size_t i = 0; i < lines.size(); ++i) out += decode_line(lines[i], static_cast<int>(i) + 1) + "\n";
        return out;
    });
}

std::string format(std::string_view file, const Message& m, bool error) {
    return std::string(file) + ":" + std::to_string(m.line) + ":" + std::to_string(m.column) +
           (error ? ": error: " : ": warning: ") + m.text;
}

}  // namespace txconv
