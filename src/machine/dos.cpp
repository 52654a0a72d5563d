// MS-DOS as the programs use it: INT 21h console input and output, the time of day and the
// version, starting another program and ending this one; the console's escape sequences on the
// text screen; INT DCh, the function-key table.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/command_line.h"
#include "machine/cp932.h"
#include "machine/machine.h"

namespace pc98 {

namespace {

// 20 function keys of 16 bytes and 11 editing keys of 6 bytes: 320 + 66 = 386. dos_fkeys asserts
// that the stored table has this size.
constexpr size_t kFkeyTableBytes = 386;
constexpr size_t kEditingKeysOffset = 320;

// Offset and size of one key of the table by its INT DCh number (1-31); 0 size for others.
std::pair<size_t, size_t> fkey_entry(uint16_t number) {
    // Key 20 starts at 304 and ends at 320, where the editing keys begin; key 31 starts at 380 and
    // ends at 386, the end of the table.
    if (number >= 1 && number <= 20) return {16 * static_cast<size_t>(number - 1), 16};
    if (number >= 21 && number <= 31) return {kEditingKeysOffset + 6 * static_cast<size_t>(number - 21), 6};
    return {0, 0};
}

// Text attribute of an ANSI colour number (30-37), PC-98 order: bit 5 blue, 6 red, 7 green.
uint8_t ansi_colour_bits(int n) {
    // The index is the digit 0-7 left after the caller takes away 30 or 40; 30 itself would mask
    // to 6. Digit 1 (red) gives 40h, digit 6 (green and blue) gives A0h.
    constexpr uint8_t kBits[8] = {0x00, 0x40, 0x80, 0xC0, 0x20, 0x60, 0xA0, 0xE0};
    return kBits[n & 7];
}

}  // namespace

// Takes the oldest byte from the keyboard ring. Gives -1 only when wait is false and the ring is
// empty; with wait set it calls idle() until a byte is there, so callers that wait can cast the
// result straight to a byte.
int Machine::dos_read_byte(bool wait) {
    KeyboardState& k = state_->keyboard;
    while (k.count == 0) {
        if (!wait) return -1;
        idle();
    }
    const uint8_t b = k.buffer[k.head];
    k.head = static_cast<uint16_t>((k.head + 1) % k.buffer.size());
    --k.count;
    ++k.bytes_read;
    return b;
}

void Machine::dos(Regs& r) {
    MachineState& s = *state_;
    // Carry starts clear, so only the failing paths need to touch it.
    r.carry = false;
    switch (r.ah()) {
        case 0x01: {
            const int c = dos_read_byte(true);
            console_putc(static_cast<uint8_t>(c));
            r.set_al(static_cast<uint8_t>(c));
            break;
        }
        case 0x02: console_putc(r.dl()); break;
        case 0x06:
            // DL = FFh turns output into a read that does not wait: the zero flag set and AL 0
            // mean no key. The flag is what tells an empty ring from a real zero byte.
            if (r.dl() == 0xFF) {
                const int c = dos_read_byte(false);
                r.zero = c < 0;
                r.set_al(c < 0 ? 0 : static_cast<uint8_t>(c));
                if (c < 0) note_poll();
            } else {
                console_putc(r.dl());
            }
            break;
        case 0x07:
        case 0x08: r.set_al(static_cast<uint8_t>(dos_read_byte(true))); break;
        case 0x09:
            // The bound ends the output even when the text has no '$'.
            for (uint16_t i = 0; i < 0xFFFF; ++i) {
                const uint8_t c = read8(r.ds_dx() + i);
                if (c == '$') break;
                console_putc(c);
            }
            break;
        case 0x0B:
            note_poll();
            // Only looks at the ring; the byte stays there for a later read.
            r.set_al(s.keyboard.count ? 0xFF : 0x00);
            break;
        case 0x0C: {
            // Dropping the count empties the ring, and head may stay where it is because reads go
            // by count. The function in AL then runs through a second call; 0Ch is not among those
            // accepted, so the calls nest only once.
            s.keyboard.count = 0;
            const uint8_t then = r.al();
            if (then == 0x01 || then == 0x06 || then == 0x07 || then == 0x08) {
                r.set_ah(then);
                dos(r);
            }
            break;
        }
        case 0x2C: {
            const TimeOfDay t = time_of_day();
            r.set_ch(t.hour);
            r.set_cl(t.minute);
            r.set_dh(t.second);
            r.set_dl(t.hundredths);
            break;
        }
        case 0x30: r.ax = s.dos_version; break;
        case 0x40:
            if (r.bx == 1 || r.bx == 2) {
                for (uint16_t i = 0; i < r.cx; ++i) console_putc(read8(r.ds_dx() + i));
            }
            r.ax = r.cx;
            break;
        case 0x4B: dos_exec(r); break;
        // Leaves by exception, so control does not come back to the program's code after the call.
        case 0x4C: throw ProgramTerminated{r.al()};
        case 0x4D: r.ax = child_status_; break;  // AH 0: the child ended normally
        default:
            r.carry = true;
            r.ax = 1;  // invalid function
            break;
    }
}

// EXEC, load and execute (AL=0): DS:DX names the program, ES:BX is the parameter block
// (environment segment, then the far address of the command tail: a length byte, the text, CR).
// The host starts the program on this machine and returns when it has ended.
void Machine::dos_exec(Regs& r) {
    constexpr size_t kMaxProgramName = 128;
    constexpr uint8_t kMaxTail = 126;  // the tail and its CR fill the PSP's 128 bytes with the length
    constexpr uint16_t kInvalidFunction = 1, kFileNotFound = 2;
    if (r.al() != 0) {
        r.carry = true;
        r.ax = kInvalidFunction;
        return;
    }
    const std::string name = read_string(r.ds_dx(), kMaxProgramName);
    // The block's first word is the environment segment, so the tail's far address starts at
    // offset 2.
    const FarPtr tail = FarPtr::from_packed(read32(r.es_bx() + 2));
    std::string text;
    // The length byte comes from program memory, so it is capped before use. Text starts at offset
    // 1, after that byte, and a CR ends it early: length 5 with a CR at offset 4 gives three
    // characters.
    const uint8_t length = std::min(read8(tail), kMaxTail);
    for (uint8_t i = 1; i <= length && read8(tail + i) != '\r'; ++i) text.push_back(static_cast<char>(read8(tail + i)));
    const int status = host_->exec(*this, name, split_command_line(text));
    service();  // a window closed while the child ran ends this program too
    // A failed start leaves child_status_ as it was, so function 4Dh still reports the child
    // before.
    if (status < 0) {
        r.carry = true;
        r.ax = kFileNotFound;
        return;
    }
    // Only the low byte is kept, which leaves AH 0 for function 4Dh: a status of 259 is reported
    // as 3.
    child_status_ = static_cast<uint8_t>(status);
}

// Parser state lives in the console state, so an escape sequence or a two-byte character may be
// split between two calls.
void Machine::console_write(std::string_view bytes) {
    for (char c : bytes) console_putc(static_cast<uint8_t>(c));
}

// Moves only the console's own rows: with c.rows at 20, rows 1-19 move up one and the rows from 20
// down stay put. Characters and attributes lie in separate planes and must move together. The
// ranges overlap, hence memmove.
void Machine::console_scroll() {
    ConsoleState& c = state_->console;
    const size_t rows = c.rows;
    const size_t row_bytes = 2 * kTextColumns;
    auto& t = state_->text;
    std::memmove(&t[0], &t[row_bytes], row_bytes * (rows - 1));
    std::memmove(&t[kTextPlaneBytes], &t[kTextPlaneBytes + row_bytes], row_bytes * (rows - 1));
    // The freed bottom row gets the current attribute, whereas clear_cells uses the fixed E1h.
    for (size_t i = 0; i < row_bytes; i += 2) {
        t[row_bytes * (rows - 1) + i] = 0x20;
        t[row_bytes * (rows - 1) + i + 1] = 0;
        t[kTextPlaneBytes + row_bytes * (rows - 1) + i] = c.attr;
        t[kTextPlaneBytes + row_bytes * (rows - 1) + i + 1] = 0;
    }
}

// Takes one byte at a time, and the order of the tests matters: an open escape sequence claims the
// byte first, then control codes, then the second half of a two-byte character. Valid trail bytes
// start at 40h, so the control-code switch does not swallow them.
void Machine::console_putc(uint8_t ch) {
    ConsoleState& c = state_->console;
    if (c.esc_len > 0) {
        if (c.esc_len < c.esc.size()) c.esc[c.esc_len++] = ch;
        else c.esc_len = 0;  // an overlong sequence is dropped
        // Runs after each added byte and decides whether the sequence is complete. After an
        // overlong one the length is 0, and it returns at once.
        console_escape();
        return;
    }
    if (ch == 0x1B) {
        c.esc[0] = ch;
        c.esc_len = 1;
        return;
    }
    // Plain text is mirrored to the host's standard error, a line at a time.
    const auto flush_line = [&] {
        const std::string utf8 = cp932_to_utf8(
            std::string_view(reinterpret_cast<const char*>(c.line.data()), c.line_len));
        std::fprintf(stderr, "%s\n", utf8.c_str());
        c.line_len = 0;
    };
    const auto newline = [&] {
        // The last row depends on c.rows, not on the screen's height. A cursor below it, as after
        // a change from 25 to 20 rows, is also brought back to the last row.
        if (++c.y >= c.rows) {
            c.y = static_cast<uint8_t>(c.rows - 1);
            console_scroll();
        }
    };
    switch (ch) {
        case 0x0D: c.x = 0; return;
        case 0x0A:
            flush_line();
            newline();
            return;
        case 0x08: if (c.x > 0) --c.x; return;
        case 0x07: return;
        // Goes to the next multiple of 8 without writing cells: column 5 goes to 8, column 8 to
        // 16, and column 79 stays.
        case 0x09: c.x = static_cast<uint8_t>(std::min(79, (c.x / 8 + 1) * 8)); return;
        default: break;
    }
    // Raw bytes are gathered, lead and trail alike, and decoded only when the whole line is
    // written. Bytes beyond the buffer miss the mirror but still reach the screen.
    if (c.line_len < c.line.size()) c.line[c.line_len++] = ch;
    auto& t = state_->text;
    const auto put_cell = [&](uint8_t low, uint8_t high) {
        // The wrap waits for the next cell, so filling the last column of the bottom row does not
        // scroll by itself.
        if (c.x >= kTextColumns) {
            c.x = 0;
            newline();
        }
        const size_t at = 2 * (static_cast<size_t>(c.y) * kTextColumns + c.x);
        t[at] = low;
        t[at + 1] = high;
        t[kTextPlaneBytes + at] = c.attr;
        ++c.x;
    };
    if (c.pending_lead) {
        const uint16_t sjis = static_cast<uint16_t>((c.pending_lead << 8) | ch);
        c.pending_lead = 0;
        // Shift-JIS to JIS X 0208 (the console does this itself; an invalid pair shows blank).
        const uint16_t jis = sjis_pair_to_jis(sjis);
        const auto hi = static_cast<uint8_t>(jis >> 8), trail = static_cast<uint8_t>(jis);
        const bool half = sjis >= 0x8540 && sjis <= 0x869E;
        // A two-cell character is not split between rows: in the last column it wraps first and
        // leaves that cell as it was.
        if (!half && c.x == kTextColumns - 1) {
            c.x = 0;
            newline();
        }
        // The cell holds the first JIS byte less 20h, then the second; bit 7 marks the right half.
        // Shift-JIS 82A0h is JIS 2422h, so the cells are 04h 22h and 84h 22h.
        put_cell(static_cast<uint8_t>(hi - 0x20), trail);
        if (!half) put_cell(static_cast<uint8_t>((hi - 0x20) | 0x80), trail);
        return;
    }
    // Nothing is drawn until the trail byte comes. A0h-DFh lie between the two lead ranges and are
    // single-cell characters.
    if ((ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC)) {
        c.pending_lead = ch;
        return;
    }
    put_cell(ch, 0);
}

// Called again as each byte arrives. A plain return keeps the bytes and waits for more; done()
// ends the sequence, so each finished or ignored one must reach it, or later text would be taken
// as parameters.
void Machine::console_escape() {
    ConsoleState& c = state_->console;
    const auto done = [&] { c.esc_len = 0; };
    if (c.esc_len < 2) return;
    const uint8_t kind = c.esc[1];
    auto& t = state_->text;
    const auto clear_cells = [&](size_t from, size_t count) {
        for (size_t i = from; i < from + count && i < kTextPlaneBytes / 2; ++i) {
            t[2 * i] = 0x20;
            t[2 * i + 1] = 0;
            t[kTextPlaneBytes + 2 * i] = 0xE1;
        }
    };
    if (kind == '*') {  // clear the screen, cursor home
        clear_cells(0, static_cast<size_t>(kTextColumns) * kTextRows);
        c.x = c.y = 0;
        return done();
    }
    if (kind == '=') {  // ESC = row column, each + 20h
        if (c.esc_len < 4) return;
        // Zero-based, unlike ESC [ H: the bytes 25h 30h mean row 5, column 16.
        c.y = static_cast<uint8_t>(std::min(24, std::max(0, c.esc[2] - 0x20)));
        c.x = static_cast<uint8_t>(std::min(79, std::max(0, c.esc[3] - 0x20)));
        return done();
    }
    if (kind != '[') return done();  // ESC D, E, M and the rest: nothing the programs need
    const uint8_t last = c.esc[c.esc_len - 1];
    // The length test is needed because '[' (5Bh) itself lies in the range of final bytes.
    if (c.esc_len < 3 || last < 0x40 || last > 0x7E) return;  // still reading parameters
    const bool private_mode = c.esc[2] == '>';
    std::array<int, 8> p{};
    size_t np = 0;
    bool have_digit = false;
    // Stops before the final byte. A missing number stays 0, and np stops at 7, the last element
    // of p.
    for (size_t i = private_mode ? 3 : 2; i + 1 < c.esc_len; ++i) {
        const uint8_t b = c.esc[i];
        if (b >= '0' && b <= '9') {
            p[np] = p[np] * 10 + (b - '0');
            have_digit = true;
        } else if (b == ';' && np + 1 < p.size()) {
            ++np;
            have_digit = false;
        }
    }
    // Tells missing parameters from given ones: "[m" counts 0, "[7m" 1 and "[;5H" 2.
    const size_t count = np + ((have_digit || np > 0) ? 1 : 0);
    if (private_mode) {
        const bool set = last == 'h';
        if (last == 'h' || last == 'l') {
            // For modes 1 and 5, 'h' hides and 'l' shows, so cursor_shown takes the opposite of
            // set.
            if (p[0] == 1) c.fkey_line_hidden = set ? 1 : 0;
            if (p[0] == 3) c.rows = set ? 20 : 25;
            if (p[0] == 5) c.cursor_shown = set ? 0 : 1;
        }
        return done();
    }
    switch (last) {
        case 'H':
        case 'f':
            // Parameters count from 1, and 0 or none means the first: "[5;10H" gives y 4, x 9.
            c.y = static_cast<uint8_t>(std::clamp(count > 0 && p[0] ? p[0] - 1 : 0, 0, 24));
            c.x = static_cast<uint8_t>(std::clamp(count > 1 && p[1] ? p[1] - 1 : 0, 0, 79));
            break;
        case 'J':
            if (p[0] == 2) {
                clear_cells(0, static_cast<size_t>(kTextColumns) * kTextRows);
                c.x = c.y = 0;
            }
            break;
        case 'K':
            // Clears from the cursor to the end of its row; when the row has just been filled x
            // equals kTextColumns and the count is 0.
            clear_cells(static_cast<size_t>(c.y) * kTextColumns + c.x, static_cast<size_t>(kTextColumns - c.x));
            break;
        // In the four cursor moves a missing or zero count means one step, and the cursor stops at
        // the edge without scrolling.
        case 'A': c.y = static_cast<uint8_t>(std::max(0, c.y - std::max(1, p[0]))); break;
        case 'B': c.y = static_cast<uint8_t>(std::min(24, c.y + std::max(1, p[0]))); break;
        case 'C': c.x = static_cast<uint8_t>(std::min(79, c.x + std::max(1, p[0]))); break;
        case 'D': c.x = static_cast<uint8_t>(std::max(0, c.x - std::max(1, p[0]))); break;
        case 'm':
            // Runs at least once, so a bare "[m" acts as 0 and resets the attribute.
            for (size_t i = 0; i < std::max<size_t>(count, 1); ++i) {
                // Codes apply from left to right to the same attribute. From E1h, 31 replaces the
                // three colour bits and gives 41h; 42 gives 85h, as a background is the colour
                // plus the reverse bit 04h.
                const int n = p[i];
                if (n == 0) c.attr = 0xE1;
                else if (n == 5) c.attr |= 0x02;
                else if (n == 7) c.attr |= 0x04;
                else if (n == 4) c.attr |= 0x08;
                else if (n == 8) c.attr &= static_cast<uint8_t>(~0x01);
                else if (n >= 30 && n <= 37) c.attr = static_cast<uint8_t>((c.attr & 0x1F) | ansi_colour_bits(n - 30));
                else if (n >= 40 && n <= 47)
                    c.attr = static_cast<uint8_t>((c.attr & 0x1F) | ansi_colour_bits(n - 40) | 0x04);
            }
            break;
        default: break;
    }
    done();
}

// CL chooses the action and AX the key: 0 is the whole table, 1-31 one entry of it, 32-56 an extra
// key. Other numbers get size 0 from fkey_entry and copy nothing.
void Machine::dos_fkeys(Regs& r) {
    KeyboardState& k = state_->keyboard;
    const FarPtr buf = r.ds_dx();
    switch (r.cl()) {
        case 0x0C:  // read
            if (r.ax == 0) {
                write_block(buf, k.fkey_table);
            } else if (r.ax >= 32 && r.ax <= 56) {
                write_block(buf, k.extra_keys[r.ax - 32]);
            } else if (auto [off, size] = fkey_entry(r.ax); size) {
                write_block(buf, std::span<const uint8_t>(&k.fkey_table[off], size));
            }
            break;
        case 0x0D:  // set
            if (r.ax == 0) {
                read_block(buf, k.fkey_table);
            } else if (r.ax >= 32 && r.ax <= 56) {
                read_block(buf, k.extra_keys[r.ax - 32]);
                // Whatever the program supplied, byte 15 is forced to 0, so the stored text has an
                // end.
                k.extra_keys[r.ax - 32][15] = 0;
            } else if (auto [off, size] = fkey_entry(r.ax); size) {
                read_block(buf, std::span<uint8_t>(&k.fkey_table[off], size));
            }
            break;
        case 0x0F: k.extra_mode = r.ax; break;
        default: break;
    }
    static_assert(sizeof(KeyboardState::fkey_table) == kFkeyTableBytes);
}

}  // namespace pc98
