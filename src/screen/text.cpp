#include "screen/text.h"

#include <functional>

#include "machine/machine.h"
#include "screen/keyboard.h"
#include "screen/timing.h"

namespace game {

TextState text_state{};

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kColumns = pc98::kTextColumns;
constexpr int32_t kCodePlaneBytes = static_cast<int32_t>(pc98::kTextPlaneBytes);

// GDC cursor-form parameters per row mode: entry 0 blinking, entry 1 steady.
constexpr uint8_t kCursorForm25[2][3] = {{0x8F, 0x00, 0xCB}, {0x8F, 0x20, 0xCB}};
constexpr uint8_t kCursorForm20[2][3] = {{0x93, 0x00, 0x9B}, {0x93, 0x20, 0x9B}};
constexpr uint8_t kGdcCursorForm = 0x4B;
constexpr uint16_t kGdcStatusPort = 0x60, kGdcParameterPort = 0x60, kGdcCommandPort = 0x62;
constexpr uint8_t kGdcFifoEmpty = 0x04;

constexpr uint16_t kBuzzerPort = 0x37;
constexpr uint8_t kBuzzerOn = 0x06, kBuzzerOff = 0x07;
constexpr uint16_t kBeepRetraces = 12;

constexpr uint8_t kFontBiosFlag = 0x20;

// is_half_width_sjis in JIS codes.
constexpr bool is_half_width_jis(uint16_t jis) { return jis >= 0x2921 && jis <= 0x2B7F; }

constexpr int32_t cell_offset(int32_t x, int32_t y) { return (x + kColumns * y) * 2; }

// Text memory as the cells see it: the code word of the cell at byte offset `off` of the code
// plane, and its attribute 2000h bytes further.
class Cells {
public:
    Cells() : text_(pc98::machine().text_memory()) {}

    // Bounded: a cell outside the 4,096 of text memory is never written (the cursor runs on
    // without limit, and an edge cell of text_clear_rect may lie before the first).
    static constexpr bool inside(int32_t off) { return off >= 0 && off < kCodePlaneBytes; }

    void put_code(int32_t off, uint8_t low, uint8_t high) {
        if (!inside(off)) return;
        text_[static_cast<size_t>(off)] = low;
        text_[static_cast<size_t>(off) + 1] = high;
    }
    void put_attr(int32_t off, uint8_t attr) {
        if (inside(off)) text_[pc98::kTextPlaneBytes + static_cast<size_t>(off)] = attr;
    }
    void blank(int32_t off) {
        if (!inside(off)) return;
        put_code(off, 0x20, 0x00);
        text_[pc98::kTextPlaneBytes + static_cast<size_t>(off)] = kBlankAttribute;
        text_[pc98::kTextPlaneBytes + static_cast<size_t>(off) + 1] = 0x00;
    }
    uint8_t low(int32_t off) const { return inside(off) ? text_[static_cast<size_t>(off)] : 0; }
    uint8_t high(int32_t off) const { return inside(off) ? text_[static_cast<size_t>(off) + 1] : 0; }
    uint8_t attr(int32_t off) const { return inside(off) ? text_[pc98::kTextPlaneBytes + static_cast<size_t>(off)] : 0; }

private:
    std::span<uint8_t, pc98::kTextBytes> text_;
};

void advance_cursor() { text_state.cursor.off = static_cast<uint16_t>(text_state.cursor.off + 2); }

void locate_console_at_cursor() {
    const uint16_t cell = static_cast<uint16_t>(text_state.cursor.off / 2);
    console_locate(static_cast<int16_t>(cell % kColumns), static_cast<int16_t>(cell / kColumns));
}

void follow_with_console_cursor() {
    if (text_state.cursor_visible) locate_console_at_cursor();
}

// Hides (1) or shows (0) the console's function-key line unless it is so already.
void set_fkey_line_hidden(int16_t hidden) {
    if (text_state.fkey_line_hidden == hidden) return;
    console_write(hidden ? "\x1b[>1h" : "\x1b[>1l");
    text_state.fkey_line_hidden = hidden;
}

void home_cursor() {
    text_state.cursor = {0, pc98::kTextCodeSegment};
    text_state.attribute = kBlankAttribute;
}

}  // namespace

// --- Screen set-up and the cursor -------------------------------------------------------------

void console_write(std::string_view s) {
    pc98::Machine& m = pc98::machine();
    for (char c : s) {
        pc98::Regs r;
        r.set_ah(0x06);
        r.set_dl(static_cast<uint8_t>(c));
        m.int86(0x21, r);
    }
}

void console_locate(int16_t x, int16_t y) {
    const char seq[4] = {static_cast<char>(kEsc), '=', static_cast<char>(y + 0x20), static_cast<char>(x + 0x20)};
    console_write(std::string_view(seq, 4));
}

void cursor_on() {
    locate_console_at_cursor();
    console_write("\x1b[>5l");
    text_state.cursor_visible = 1;
}

void cursor_off() {
    console_write("\x1b[>5h");
    text_state.cursor_visible = 0;
}

void text_begin() {
    home_cursor();
    set_fkey_line_hidden(1);
    console_write("\x1b*");
    key_bar_reset_shown();
}

void text_end() {
    home_cursor();
    set_fkey_line_hidden(0);
    console_write("\x1b*");
}

void set_text_mode(int16_t rows, int16_t bar) {
    const bool was_visible = text_state.cursor_visible != 0;
    set_fkey_line_hidden(1);
    if (rows != text_state.rows) {
        char seq[] = "\x1b[>3h";
        if (rows != 20) seq[4] = 'l';
        console_write(seq);
        key_bar_reset_shown();
        text_state.rows = rows;
        // Bounded: a row count of 0 would divide by zero; the height then stays as it was.
        if (rows != 0) text_state.row_height = static_cast<int16_t>(400 / rows);
    }
    if (bar != key_bar_enabled) {
        key_bar_enabled = bar;
        key_bar_reset_shown();
    }
    if (was_visible) cursor_on();
    else cursor_off();
}

void text_locate(int16_t x, int16_t y) {
    text_state.cursor = {static_cast<uint16_t>(cell_offset(x, y)), pc98::kTextCodeSegment};
    if (text_state.cursor_visible) console_locate(x, y);
}

void set_text_attr(int16_t number) { text_state.attribute = text_attr_byte(number); }

int16_t get_text_attr() { return text_attr_number(text_state.attribute); }

void text_save_state(int16_t restore) {
    TextState& t = text_state;
    if (restore == 0) {
        t.saved_cursor = t.cursor;
        t.saved_attribute = t.attribute;
        t.saved_cursor_visible = t.cursor_visible;
        return;
    }
    t.cursor = t.saved_cursor;
    t.attribute = t.saved_attribute;
    t.cursor_visible = t.saved_cursor_visible;
    if (t.cursor_visible) cursor_on();
    else cursor_off();
}

void set_cursor_shape(int16_t entry) {
    const auto& form = (text_state.rows == 25 ? kCursorForm25 : kCursorForm20)[entry ? 1 : 0];
    while ((port_in(kGdcStatusPort) & kGdcFifoEmpty) == 0) pc98::machine().idle();
    port_out(kGdcCommandPort, kGdcCursorForm);
    for (uint8_t b : form) port_out(kGdcParameterPort, b);
}

void beep() {
    port_out(kBuzzerPort, kBuzzerOn);
    wait_ticks(kBeepRetraces);
    port_out(kBuzzerPort, kBuzzerOff);
}

// --- Output at the cursor -----------------------------------------------------------------------

void text_putc(uint16_t byte) {
    TextState& t = text_state;
    const uint8_t c = static_cast<uint8_t>(byte);
    Cells cells;
    if (t.pending_lead != 0) {
        t.pending_lead = static_cast<uint16_t>((t.pending_lead << 8) | c);
        // An invalid pair converts to 0 and is written all the same.
        const uint16_t jis = sjis_to_jis(t.pending_lead);
        const uint8_t low = static_cast<uint8_t>((jis >> 8) - 0x20), high = static_cast<uint8_t>(jis);
        cells.put_attr(t.cursor.off, t.attribute);
        cells.put_code(t.cursor.off, low, high);
        advance_cursor();
        // Quirk kept: the attribute goes into the next cell before the width is known, so a
        // half-width two-byte character also sets the attribute of the cell after it.
        cells.put_attr(t.cursor.off, t.attribute);
        if (!is_half_width_sjis(t.pending_lead)) {
            cells.put_code(t.cursor.off, static_cast<uint8_t>(low | 0x80), high);
            advance_cursor();
        }
        t.pending_lead = 0;
    } else if (c < 0x80 || (c >= 0xA0 && c < 0xE0)) {
        cells.put_attr(t.cursor.off, t.attribute);
        cells.put_code(t.cursor.off, c, 0);
        advance_cursor();
    } else {
        t.pending_lead = c;  // nothing on screen until the trail byte comes
        return;
    }
    follow_with_console_cursor();
}

void text_puts(const char* s) {
    for (; *s; ++s) text_putc(static_cast<uint8_t>(*s));
}

void text_puts_at(int16_t x, int16_t y, const char* s) {
    text_locate(x, y);
    text_puts(s);
}

void text_repeat(uint16_t byte, int16_t count) {
    for (int16_t i = 0; i < count; ++i) text_putc(byte);
}

void text_repeat_at(int16_t x, int16_t y, uint16_t byte, int16_t count) {
    text_locate(x, y);
    text_repeat(byte, count);
}

void text_put_code(uint16_t code) {
    if (code > 0xFF) text_putc(static_cast<uint16_t>(code >> 8));
    text_putc(static_cast<uint16_t>(code & 0xFF));
}

void text_put_field(const char* s, int16_t width) {
    int16_t n = 0;
    while (static_cast<uint8_t>(s[n]) >= 0x20) ++n;
    int16_t put = n, spaces = 0;
    if (n < width) {
        spaces = static_cast<int16_t>(width - n);
    } else if (n > width) {
        // A lead byte alone in the last place would pair with whatever comes next.
        if (sjis_byte_kind(s, static_cast<int16_t>(width - 1)) == 1) {
            put = static_cast<int16_t>(width - 1);
            spaces = 1;
        } else {
            put = width;
        }
    }
    for (int16_t i = 0; i < put; ++i) text_putc(static_cast<uint8_t>(s[i]));
    text_repeat(' ', spaces);
}

void text_put_field_at(int16_t x, int16_t y, const char* s, int16_t width) {
    text_locate(x, y);
    text_put_field(s, width);
}

void text_put_uint(uint16_t value) {
    char digits[5];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (n > 0) text_putc(static_cast<uint8_t>(digits[--n]));
}

void text_put_uint_width(uint16_t value, int16_t places) {
    if (places >= 2 && places <= 5) {
        uint16_t limit = 10;
        for (int16_t p = 2; p < places; ++p) limit = static_cast<uint16_t>(limit * 10);
        // One space for each place the value does not reach, from the widest down.
        for (; limit >= 10; limit = static_cast<uint16_t>(limit / 10))
            if (value < limit) text_putc(' ');
    }
    text_put_uint(value);
}

// --- The formatter ------------------------------------------------------------------------------

size_t FormatArg::read_string(std::span<char> out) const {
    size_t n = 0;
    if (kind_ == Kind::String && string_ != nullptr) {
        while (n < out.size() && string_[n] != '\0') {
            out[n] = string_[n];
            ++n;
        }
    } else if (kind_ == Kind::FarString) {
        const pc98::Machine& m = pc98::machine();
        for (; n < out.size(); ++n) {
            const uint8_t b = m.read8(far_ + static_cast<uint16_t>(n));
            if (b == 0) break;
            out[n] = static_cast<char>(b);
        }
    }
    return n;
}

namespace {

// The output of format_text: bytes beyond the last place before the NUL are dropped.
class Sink {
public:
    explicit Sink(std::span<char> out) : out_(out) {}
    void put(char c) {
        if (n_ + 1 < out_.size()) out_[n_++] = c;
        else cut_ = true;
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i) put(c);
    }
    size_t finish() {
        if (out_.empty()) return 0;
        // A cut that leaves a lead byte last would join it to whatever is written next.
        if (cut_ && n_ > 0) {
            out_[n_] = '\0';
            if (sjis_byte_kind(out_.data(), static_cast<int16_t>(n_ - 1)) == 1) --n_;
        }
        out_[n_] = '\0';
        return n_;
    }

private:
    std::span<char> out_;
    size_t n_ = 0;
    bool cut_ = false;
};

constexpr size_t kDefaultPrecision = 256;  // "%s" without a precision copies at most this much
constexpr size_t kFieldBytes = 1024;       // the longest converted text of one directive
constexpr int kMaxWidth = 4096;            // wider fields could only be cut anyway

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int read_number(const char*& p) {
    int v = 0;
    while (is_digit(*p)) {
        if (v < kMaxWidth) v = v * 10 + (*p - '0');
        ++p;
    }
    return v;
}

size_t convert_unsigned(uint32_t v, unsigned base, bool upper, char* out) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char rev[32];
    size_t n = 0;
    do {
        rev[n++] = digits[v % base];
        v /= base;
    } while (v != 0);
    for (size_t i = 0; i < n; ++i) out[i] = rev[n - 1 - i];
    return n;
}

}  // namespace

size_t format_text(std::span<char> out, const char* fmt, std::span<const FormatArg> args) {
    Sink sink(out);
    size_t next = 0;
    static constexpr FormatArg kMissing{0};
    const auto take = [&]() -> const FormatArg& { return next < args.size() ? args[next++] : kMissing; };

    const char* p = fmt;
    while (*p != '\0') {
        if (*p != '%') {
            sink.put(*p++);
            continue;
        }
        const char* const directive = p++;
        bool left = false;
        char pad = ' ';
        if (*p == '-') {
            left = true;
            ++p;
        }
        if (*p == '0') {
            pad = '0';
            ++p;
        }
        int width = 0;
        if (*p == '*') {
            width = static_cast<int16_t>(take().bits16());
            ++p;
        } else {
            width = read_number(p);
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = static_cast<int16_t>(take().bits16());
                ++p;
            } else if (is_digit(*p)) {
                precision = read_number(p);
            }
        }
        bool is_long = false;
        if (*p == 'l' || *p == 'L') {
            is_long = true;
            ++p;
        }

        char text[kFieldBytes];
        size_t len = 0;
        const char conv = *p;
        switch (lower(conv)) {
            case 'c': text[len++] = static_cast<char>(take().bits16() & 0xFF); break;
            case 'd': {
                const FormatArg& a = take();
                const int64_t v = is_long ? int64_t{static_cast<int32_t>(a.bits32())} : int64_t{static_cast<int16_t>(a.bits16())};
                if (v < 0) text[len++] = '-';
                len += convert_unsigned(static_cast<uint32_t>(v < 0 ? -v : v), 10, false, text + len);
                break;
            }
            case 'u':
            case 'o':
            case 'x': {
                const FormatArg& a = take();
                const uint32_t v = is_long ? a.bits32() : a.bits16();
                const unsigned base = lower(conv) == 'u' ? 10 : lower(conv) == 'o' ? 8 : 16;
                len = convert_unsigned(v, base, conv == 'X', text);
                break;
            }
            case 's': {
                const size_t limit = precision < 0 ? kDefaultPrecision : std::min<size_t>(static_cast<size_t>(precision), kFieldBytes);
                len = take().read_string(std::span<char>(text, limit));
                break;
            }
            default:
                // Not a conversion: the byte after the '%' stands for itself ("%%" gives "%").
                // Bounded: a '%' that ends the format ends the output; the scan stops at its NUL.
                if (directive[1] == '\0') {
                    p = directive + 1;
                    continue;
                }
                sink.put(directive[1]);
                p = directive + 2;
                continue;
        }
        ++p;

        int remaining = width - static_cast<int>(len);
        const char* body = text;
        if (!left) {
            if (pad == '0' && len > 0 && text[0] == '-') {
                sink.put('-');
                ++body;
                --len;
            }
            sink.repeat(pad, remaining);
            for (size_t i = 0; i < len; ++i) sink.put(body[i]);
        } else {
            for (size_t i = 0; i < len; ++i) sink.put(body[i]);
            sink.repeat(pad, remaining);
        }
    }
    return sink.finish();
}

void text_vprintf(const char* fmt, std::span<const FormatArg> args) {
    // Bounded: output longer than the buffer is cut at its end, never written past it.
    std::array<char, kPrintfBufferBytes> buffer;
    format_text(buffer, fmt, args);
    text_puts(buffer.data());
}

void text_vprintf_at(int16_t x, int16_t y, const char* fmt, std::span<const FormatArg> args) {
    std::array<char, kPrintfBufferBytes> buffer;
    format_text(buffer, fmt, args);
    text_puts_at(x, y, buffer.data());
}

// --- Reading and blanking cells -------------------------------------------------------------------

uint8_t text_get_char(int16_t x, int16_t y) {
    const Cells cells;
    const int32_t off = cell_offset(x, y);
    const uint8_t low = cells.low(off), high = cells.high(off);
    if (high & 0x80) {
        const uint16_t jis = static_cast<uint16_t>((((high + 0x20) & 0x7F) << 8) | low);
        return static_cast<uint8_t>(jis_to_sjis(jis));
    }
    if (high == 0) return low;
    // Both halves of a two-cell character give the lead byte: bit 7 of the low byte drops out.
    const uint16_t jis = static_cast<uint16_t>((((low + 0x20) & 0x7F) << 8) | high);
    return static_cast<uint8_t>(jis_to_sjis(jis) >> 8);
}

int16_t text_get_cell_attr(int16_t x, int16_t y) { return text_attr_number(Cells().attr(cell_offset(x, y))); }

void text_fill_attr(int16_t number, int16_t x, int16_t y, int16_t count) {
    Cells cells;
    const uint8_t attr = text_attr_byte(number);
    const int32_t first = cell_offset(x, y);
    for (int16_t i = 0; i < count; ++i) cells.put_attr(first + 2 * i, attr);
}

void text_clear_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    Cells cells;
    for (int32_t y = y1; y <= y2; ++y) {
        // Quirk kept: any cell whose low byte has bit 7 set counts as a right half, so a
        // half-width katakana at the left edge blanks its left neighbour too (the last cell of
        // the row above when x1 is 0).
        // Bounded: at cell (0,0) that neighbour would lie before text memory; it is not written.
        if (cells.low(cell_offset(x1, y)) & 0x80) cells.blank(cell_offset(x1 - 1, y));
        const int32_t right = cell_offset(x2, y);
        const uint8_t low = cells.low(right), high = cells.high(right);
        if ((low & 0x80) || high == 0) continue;
        const uint16_t jis = static_cast<uint16_t>(((low + 0x20) << 8) | high);
        if (is_half_width_jis(jis)) continue;
        cells.blank(cell_offset(x2 + 1, y));
    }
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) cells.blank(cell_offset(x, y));
}

// --- Shift-JIS helpers ----------------------------------------------------------------------------

int16_t sjis_byte_kind(const char* s, int16_t pos) {
    int32_t i = 0;
    bool after_lead = false;
    while (i <= pos) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        // Bounded: a position beyond the string's end is not walked to.
        if (b == 0) return 0;
        after_lead = sjis_is_lead(b) != 0;
        i += after_lead ? 2 : 1;
    }
    if (!after_lead) return 0;
    return i == pos + 1 ? 2 : 1;
}

void trim_trailing_spaces(char* s) {
    size_t end = 0;
    while (s[end] != '\0') ++end;
    size_t first_space = end;
    while (first_space > 0 && s[first_space - 1] == ' ') --first_space;
    if (first_space < end) s[first_space] = '\0';
}

void move_bytes(char* dst, const char* src, int16_t count) {
    if (count <= 0) return;
    if (std::less<const char*>{}(dst, src)) {
        for (int16_t i = 0; i < count; ++i) {
            dst[i] = src[i];
            // Bounded: a NUL just copied ends the copy as well, so nothing past the source's end
            // is read.
            if (src[i] == '\0' || src[i + 1] == '\0') {
                for (int16_t j = static_cast<int16_t>(i + 1); j <= count; ++j) dst[j] = '\0';
                return;
            }
        }
        return;
    }
    for (int16_t i = static_cast<int16_t>(count - 1); i >= 0; --i) dst[i] = src[i];
}

void read_font_pattern(pc98::FarPtr buffer, uint16_t code) {
    pc98::Machine& m = pc98::machine();
    const uint16_t dx = code < 0x100 ? static_cast<uint16_t>(0x8000 | code) : sjis_to_jis(code);
    const uint8_t saved = m.read8(pc98::kBiosFlagByte);
    m.write8(pc98::kBiosFlagByte, static_cast<uint8_t>(saved | kFontBiosFlag));
    pc98::Regs r;
    r.set_ah(0x14);
    r.dx = dx;
    r.bx = buffer.seg;
    r.cx = buffer.off;
    m.int86(0x18, r);
    m.write8(pc98::kBiosFlagByte, saved);
}

}  // namespace game
