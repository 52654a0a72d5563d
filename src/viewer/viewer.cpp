#include "viewer/viewer.h"

#include <cstdlib>
#include <cstring>
#include <span>

#include "machine/machine.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "viewer/dos_text_file.h"

namespace game {

DisplayAreaTable display_areas{};

namespace {

constexpr uint8_t kCrtBios = 0x18;
constexpr uint16_t kPortSmoothRaster = 0x76;
constexpr uint16_t kPortScrollUpper = 0x78;
constexpr uint16_t kPortScrollLower = 0x7A;
constexpr uint16_t kPortRetraceReset = 0x64;
constexpr int16_t kScrollRangeRows = 32;  // the CRT counts scroll ranges in a 32-row frame
constexpr uint16_t kFinishWait = 100;
constexpr int kArgumentCount = 8;  // the program's name, the script and six numbers

// The CRT BIOS reads the table by segment:offset, so it lives in conventional memory.
pc98::FarPtr table_buffer() {
    return pc98::machine().alloc_conventional_once(&display_areas, 4 * display_areas.entries.size());
}

// A decimal argument as the C library's string-to-integer conversion reads it, in 16 bits.
int16_t number_argument(const char* s) { return static_cast<int16_t>(std::strtol(s, nullptr, 10)); }

// Drops the line's last byte (its line feed, or the byte a long line was split at).
void drop_last_byte(std::span<char> line) {
    const size_t n = strnlen(line.data(), line.size());
    // Bounded: an empty line, or one that starts with a NUL byte, has no last byte to drop;
    // taking one would write before the buffer.
    if (n > 0) line[n - 1] = '\0';
}

void show_line(int16_t row, std::span<char> line) {
    text_clear_rect(0, row, 79, row);
    drop_last_byte(line);
    text_printf_at(1, row, "%s", line.data());
}

bool at_end_mark(DosTextFile& file) {
    const int next = file.peek();
    return next == EOF || next == '#';
}

void show_mode_one(DosTextFile& file, int16_t area, int16_t smooth, int16_t rows, int16_t spare) {
    std::array<char, kLineBytes> line{};
    for (;;) {
        line.fill('\0');
        file.read_line(std::span(line).first(kModeOneLineBytes + 1));
        text_clear_rect(0, kComposeRow, 79, kComposeRow);
        drop_last_byte(line);
        set_display_areas(kSplitRows, kBandRows, kBandStart);
        text_printf_at(1, kComposeRow, "%s", line.data());
        scroll_area(area, smooth, rows, spare);
        if (at_end_mark(file)) return;
    }
}

void show_mode_two(DosTextFile& file, int16_t area, int16_t smooth, int16_t rows, int16_t spare) {
    std::array<char, kLineBytes> line{};
    for (;;) {
        for (int16_t k = 3; k >= 0; --k) {
            if (at_end_mark(file)) return;
            line.fill('\0');
            // Bounded: lines are read in pieces that fit the buffer; a longer line goes on as the
            // next line, as a long mode-1 line does.
            file.read_line(line);
            show_line(static_cast<int16_t>(kComposeRow - k), line);
        }
        set_display_areas(kSplitRows, kBandRows, kBandStart);
        scroll_area(area, smooth, rows, spare);
    }
}

}  // namespace

void send_display_areas() {
    pc98::Machine& m = pc98::machine();
    const pc98::FarPtr buffer = table_buffer();
    for (size_t i = 0; i < display_areas.entries.size(); ++i) {
        const auto at = static_cast<uint16_t>(4 * i);
        m.write16(buffer + at, display_areas.entries[i].start);
        m.write16(buffer + static_cast<uint16_t>(at + 2), display_areas.entries[i].lines);
    }
    pc98::Regs r;
    r.set_ah(0x0F);
    r.bx = buffer.seg;
    r.cx = buffer.off;
    r.set_dl(static_cast<uint8_t>(display_areas.count));
    r.set_dh(static_cast<uint8_t>(display_areas.first));
    m.int86(kCrtBios, r);
}

void set_display_areas(int16_t split, int16_t band, uint16_t band_start) {
    auto& e = display_areas.entries;
    if (split == 0) {
        e[0] = {band_start, static_cast<uint16_t>(band)};
        e[1] = {static_cast<uint16_t>(band * kTextRowBytes), static_cast<uint16_t>(kScreenRows - band)};
        display_areas.count = 2;
    } else {
        e[0] = {0, static_cast<uint16_t>(split)};
        e[1] = {band_start, static_cast<uint16_t>(band)};
        e[2] = {static_cast<uint16_t>((split + band) * kTextRowBytes),
                static_cast<uint16_t>(kScreenRows - split - band)};
        display_areas.count = 3;
    }
    display_areas.first = 0;
    if (split >= kScreenRows) --display_areas.count;
    if (split + band >= kScreenRows) --display_areas.count;
    send_display_areas();
}

int16_t scroll_area(int16_t area, int16_t smooth, int16_t rows, int16_t /*spare*/) {
    const int first = display_areas.first;
    if (area < first || area >= first + display_areas.count) return 0;
    const auto& e = display_areas.entries;
    int upper = 0, lower = 0;
    switch (area) {
        case 0: upper = 0; lower = e[0].lines - 1; break;
        case 1: upper = kScrollRangeRows - e[0].lines; lower = e[1].lines - 1; break;
        default: upper = kScrollRangeRows - e[0].lines - e[1].lines; lower = e[2].lines - 1; break;
    }
    port_out(kPortScrollUpper, static_cast<uint16_t>(upper));
    port_out(kPortScrollLower, static_cast<uint16_t>(lower));
    port_out(kPortRetraceReset, 0);
    DisplayArea& moving = display_areas.entries[static_cast<size_t>(area)];
    for (int16_t i = 0; i < rows; ++i) {
        if (smooth == 1) {
            for (uint16_t raster = 1; raster <= kRastersPerRow; ++raster) {
                port_out(kPortSmoothRaster, raster);
                wait_ticks(1);
            }
            moving.start = static_cast<uint16_t>(moving.start + kTextRowBytes);
            send_display_areas();
        }
        port_out(kPortSmoothRaster, 0);
        port_out(kPortRetraceReset, 0);
    }
    send_display_areas();
    return 1;
}

void reset_display() {
    port_out(kPortScrollUpper, 0);
    port_out(kPortScrollLower, 0);
    pc98::Regs r;
    r.set_ah(0x0E);
    r.dx = 0;
    pc98::machine().int86(kCrtBios, r);
}

int kavel2_main(int argc, char** argv) {
    set_text_mode(kScreenRows, 0);
    text_begin();
    // The game always passes all seven arguments; started by hand with fewer, say how to call it,
    // on standard output (which reaches the terminal too: the screen closes at once).
    if (argc < kArgumentCount) {
        console_write("usage: kavel2 script mode area smooth rows spare colour\r\n");
        return 1;
    }
    std::array<char, kScriptNameBytes> name{};
    // Bounded: a name longer than the buffer holds is a file that cannot be opened.
    const bool fits = std::strlen(argv[1]) < name.size();
    if (fits) std::strcpy(name.data(), argv[1]);
    DosTextFile file(fits ? name.data() : "");
    if (!fits || !file.is_open()) {
        console_write("Can't open file\r\n");
        return 1;
    }
    cursor_off();
    const int16_t mode = number_argument(argv[2]);
    const int16_t area = number_argument(argv[3]);
    const int16_t smooth = number_argument(argv[4]);
    const int16_t rows = number_argument(argv[5]);
    const int16_t spare = number_argument(argv[6]);
    const int16_t colour = number_argument(argv[7]);
    set_text_attr(colour);
    if (mode == 1) show_mode_one(file, area, smooth, rows, spare);
    else if (mode == 2) show_mode_two(file, area, smooth, rows, spare);
    file.close();
    wait_ticks(kFinishWait);
    text_begin();
    reset_display();
    return 0;
}

}  // namespace game
