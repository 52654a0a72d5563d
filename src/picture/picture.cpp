#include "picture/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "machine/machine.h"
#include "machine/sjis.h"
#include "picture/lzss.h"
#include "picture/picture_file.h"
#include "picture/standard_palette.h"
#include "platform/files.h"
#include "scenario/text_window.h"
#include "screen/command.h"
#include "screen/graphics.h"
#include "screen/library.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"

namespace game {

std::array<std::uint8_t, kCacheBufferBytes> cache_buffer{};
std::array<std::uint8_t, kPackedBufferBytes> packed_buffer{};
std::array<std::uint8_t, kPlaneBufferBytes> plane_buffer{};

namespace {

using pc98::kBytesPerLine;
using pc98::kPlaneCount;
using pc98::kPlaneSegments;
using pc98::kScreenHeight;

constexpr const char* kTooLargeMessage = pc98::sjis<"64kb以上の圧縮ファイルは取り扱えません！">;
constexpr const char* kNoPictureMessage = pc98::sjis<"グラフィックデータがありません！">;
constexpr const char* kCannotReopenMessage = pc98::sjis<"グラフィックファイルを開けません！">;

struct File {
    std::FILE* f = nullptr;
    explicit File(const char* name) : f(pc98::platform::open_for_reading(name)) {}
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    void close() {
        if (f) std::fclose(f);
        f = nullptr;
    }
    std::size_t read(std::span<std::uint8_t> out) { return std::fread(out.data(), 1, out.size(), f); }
    long length() {
        const long here = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        const long end = std::ftell(f);
        std::fseek(f, here, SEEK_SET);
        return end;
    }
};

[[noreturn]] void end_with_message(const std::string& console_line) {
    console_write(console_line);
    screen_library_end();
    // Mended: the program ends with status 1; status 0 would report the failure as success.
    end_program(1);
}

// Where a picture lands and which of its bytes may be drawn: the columns and lines that fall on
// the screen, and of those only the ones whose data lies inside the buffer it is read from.
struct Layout {
    std::size_t bpl = 0;          // bytes a line of one plane
    std::size_t height = 0;
    std::size_t plane_bytes = 0;
    long left = 0;                // screen byte column of the picture's left edge
    long top = 0;
    std::size_t first_col = 0, end_col = 0;     // columns on the screen
    std::size_t first_line = 0, end_line = 0;   // lines on the screen

    static Layout of(std::int16_t x, std::int16_t y) {
        Layout l;
        l.bpl = static_cast<std::uint16_t>(picture_width()) / 8u;
        l.height = static_cast<std::uint16_t>(picture_height());
        l.plane_bytes = l.bpl * l.height;
        l.left = x / 8;   // truncated toward zero, as the byte column is formed
        l.top = y;
        // Bounded: nothing outside the screen is written, whatever the header or position says.
        l.first_col = static_cast<std::size_t>(std::clamp<long>(-l.left, 0, static_cast<long>(l.bpl)));
        l.end_col = static_cast<std::size_t>(std::clamp<long>(kBytesPerLine - l.left, 0, static_cast<long>(l.bpl)));
        l.first_line = static_cast<std::size_t>(std::clamp<long>(-l.top, 0, static_cast<long>(l.height)));
        l.end_line = static_cast<std::size_t>(std::clamp<long>(kScreenHeight - l.top, 0, static_cast<long>(l.height)));
        return l;
    }
    std::size_t picture_offset(std::size_t p, std::size_t i, std::size_t c) const { return p * plane_bytes + i * bpl + c; }
    pc98::FarPtr screen(std::size_t p, std::size_t i, std::size_t c) const {
        const long off = left + static_cast<long>(kBytesPerLine) * (top + static_cast<long>(i)) + static_cast<long>(c);
        return {static_cast<std::uint16_t>(off), kPlaneSegments[p]};
    }
};

std::uint8_t screen_byte(const Layout& l, std::size_t p, std::size_t i, std::size_t c) {
    return pc98::machine().read8(l.screen(p, i, c));
}

void put_screen_byte(const Layout& l, std::size_t p, std::size_t i, std::size_t c, std::uint8_t v) {
    pc98::machine().write8(l.screen(p, i, c), v);
}

// Copies picture bytes [c0, c1) of line i of plane p from `data` to the screen.
void copy_line(const Layout& l, std::size_t p, std::size_t i, std::span<const std::uint8_t> data) {
    const std::size_t from = l.picture_offset(p, i, l.first_col);
    if (l.end_col <= l.first_col || from >= data.size()) return;
    // Bounded: a line whose data runs past the buffer is cut there.
    const std::size_t n = std::min(l.end_col - l.first_col, data.size() - from);
    const pc98::FarPtr at = l.screen(p, i, l.first_col);
    copy_to_segment(at.seg, at.off, data.subspan(from, n));
}

// Colour-0 pixels of the picture byte at (i, c) take the screen's bits in every plane.
void transparency_test(const Layout& l, std::size_t i, std::size_t c) {
    std::uint8_t used = 0;
    std::array<std::size_t, kPlaneCount> at{};
    for (std::size_t p = 0; p < kPlaneCount; ++p) {
        at[p] = l.picture_offset(p, i, c);
        if (at[p] >= plane_buffer.size()) return;   // Bounded: never outside the plane buffer
        used |= plane_buffer[at[p]];
    }
    const auto clear = static_cast<std::uint8_t>(~used);
    gs.transparency_scratch[4] = clear;
    for (std::size_t p = 0; p < kPlaneCount; ++p) {
        gs.transparency_scratch[p] = screen_byte(l, p, i, c);
        plane_buffer[at[p]] = static_cast<std::uint8_t>((plane_buffer[at[p]] & used) | (gs.transparency_scratch[p] & clear));
    }
}

// Saves the screen byte under (p, i, c) into `packed_buffer` and writes the picture byte.
void save_and_put(const Layout& l, std::size_t i, std::size_t c) {
    for (std::size_t p = 0; p < kPlaneCount; ++p) {
        const std::size_t at = l.picture_offset(p, i, c);
        // Bounded: bytes beyond the buffers are neither saved nor drawn.
        if (at >= plane_buffer.size()) continue;
        packed_buffer[at] = screen_byte(l, p, i, c);
        put_screen_byte(l, p, i, c, plane_buffer[at]);
    }
}

void draw_immediate(const Layout& l) {
    if (gs.picture_kind == 10) {
        // The stream's first 64,000 bytes are in the plane buffer, the rest in the packed buffer.
        for (std::size_t p = 0; p < kPlaneCount; ++p)
            for (std::size_t i = l.first_line; i < l.end_line; ++i) {
                if (l.end_col <= l.first_col) continue;
                const std::size_t from = l.picture_offset(p, i, l.first_col);
                const std::size_t n = l.end_col - l.first_col;
                const pc98::FarPtr at = l.screen(p, i, l.first_col);
                std::size_t head = 0;
                if (from < kStreamSplit) {
                    head = std::min(n, kStreamSplit - from);
                    copy_to_segment(at.seg, at.off, std::span<const std::uint8_t>(plane_buffer).subspan(from, head));
                }
                const std::size_t rest_from = from + head - kStreamSplit;
                if (head < n && rest_from < packed_buffer.size()) {
                    const std::size_t m = std::min(n - head, packed_buffer.size() - rest_from);
                    copy_to_segment(at.seg, static_cast<std::uint16_t>(at.off + head),
                                    std::span<const std::uint8_t>(packed_buffer).subspan(rest_from, m));
                }
            }
        return;
    }
    if (gs.picture_transparent == 0) {
        for (std::size_t p = 0; p < kPlaneCount; ++p)
            for (std::size_t i = l.first_line; i < l.end_line; ++i) copy_line(l, p, i, plane_buffer);
        return;
    }
    for (std::size_t i = l.first_line; i < l.end_line; ++i)
        for (std::size_t c = l.first_col; c < l.end_col; ++c) {
            transparency_test(l, i, c);
            save_and_put(l, i, c);
        }
    gs.picture_transparent = 0;
}

void draw_lines(const Layout& l) {
    for (std::size_t i = 0; i < l.height; ++i) {
        if (i >= l.first_line && i < l.end_line)
            for (std::size_t p = 0; p < kPlaneCount; ++p) copy_line(l, p, i, plane_buffer);
        if (gs.line_delay == 1) wait_ticks(1);
    }
}

// The diagonal walk of effects 3 and 4: pass j visits one column of every line, four columns
// further right on each line down, wrapping round.
template <typename Visit>
void diagonal_passes(const Layout& l, Visit visit) {
    // Bounded: the walk stops at the screen's bottom edge, and a reveal whose top lies above the
    // screen draws nothing; neither changes a picture inside the screen, and a hostile header
    // cannot make the walk run through billions of lines that are never drawn.
    const bool drawn = l.top >= 0 && l.first_col < l.end_col && l.first_line < l.end_line;
    for (std::size_t j = 0; j < l.bpl; ++j) {
        std::size_t c = j;
        for (std::size_t i = 0; drawn && i < l.end_line; ++i) {
            if (c >= l.first_col && c < l.end_col) visit(i, c);
            c += 4;
            if (c >= l.bpl) {
                if (j < 4) {
                    c = j;
                } else {
                    c -= 4 * (l.bpl / 4);
                    if (c >= 4) c -= 4;
                }
            }
        }
        if (gs.pass_delay == 1) wait_ticks(1);
    }
}

void draw_reveal(const Layout& l) {
    diagonal_passes(l, [&](std::size_t i, std::size_t c) {
        if (gs.picture_transparent == 1) transparency_test(l, i, c);
        save_and_put(l, i, c);
    });
    gs.picture_transparent = 0;
}

void draw_wipe(const Layout& l) {
    const std::int16_t source = gs.wipe_source;
    diagonal_passes(l, [&](std::size_t i, std::size_t c) {
        if (source < 0 || source > 2) return;
        for (std::size_t p = 0; p < kPlaneCount; ++p) {
            std::uint8_t v = source == 0 ? 0xFF : 0x00;
            if (source == 2) {
                const std::size_t at = l.picture_offset(p, i, c);
                if (at >= packed_buffer.size()) continue;   // Bounded: nothing past the saved bytes
                v = packed_buffer[at];
            }
            put_screen_byte(l, p, i, c, v);
        }
    });
    gs.wipe_source = 0;
}

void draw_picture(std::int16_t x, std::int16_t y) {
    const Layout l = Layout::of(x, y);
    switch (gs.picture_effect) {
        case 0: draw_immediate(l); break;
        case 1: draw_lines(l); break;
        case 3: draw_reveal(l); break;
        case 4: draw_wipe(l); break;
        default: break;   // the data stays in the buffers
    }
}

bool valid_slot() { return gs.cache_slot >= 0 && static_cast<std::size_t>(gs.cache_slot) < kCacheSlots; }

std::span<std::uint8_t> slot_bytes() {
    return std::span<std::uint8_t>(cache_buffer).subspan(static_cast<std::size_t>(gs.cache_slot) * kCacheSlotBytes,
                                                         kCacheSlotBytes);
}

// Step 10 of the loader: the picture comes from a cache slot; no file, no palette change.
void load_from_cache() {
    hide_pointer();
    if (!valid_slot()) return;   // Bounded: a slot number outside 0..16 draws nothing
    const auto slot = static_cast<std::size_t>(gs.cache_slot);
    picture::set_header_size(gs.picture_header, static_cast<std::uint16_t>(gs.cache_width[slot]),
                             static_cast<std::uint16_t>(gs.cache_height[slot]));
    // Bounded: a stored size is never taken past the slot.
    gs.picture_data_size = std::min<std::uint16_t>(gs.cache_size[slot], kCacheSlotBytes);
    const auto data = slot_bytes().first(gs.picture_data_size);
    if (gs.picture_kind > 0) {
        std::copy(data.begin(), data.end(), packed_buffer.begin());
        decode_picture(gs.picture_data_size);
    } else {
        std::copy(data.begin(), data.end(), plane_buffer.begin());
    }
}

}  // namespace

std::int16_t picture_width() { return static_cast<std::int16_t>(picture::header_width(gs.picture_header)); }
std::int16_t picture_height() { return static_cast<std::int16_t>(picture::header_height(gs.picture_header)); }

std::int16_t load_picture(std::int16_t x, std::int16_t y, const char* name) {
    if (cache_mode == 2) {
        load_from_cache();
    } else {
        File file(name);
        if (!file.f) return 1;
        std::array<std::uint8_t, picture::kSignatureSize> signature{};
        file.read(signature);
        if (!picture::signature_matches(signature)) return 2;
        gs.picture_header.fill(0);
        file.read(gs.picture_header);

        if (gs.palette_choice == -1) {
            const auto words = picture::header_palette(gs.picture_header);
            for (std::size_t i = 0; i < words.size(); ++i) set_palette_entry(static_cast<std::int16_t>(i), words[i]);
        } else if (gs.palette_choice != -2) {
            set_standard_palette();
        }

        gs.picture_data_offset = 0;
        const std::int16_t effect = gs.picture_effect;
        if (effect == 4 || effect == 5 || effect == 9 || effect == 10) {
            file.close();
            draw_picture(x, y);
            return 0;
        }
        gs.picture_data_offset = picture::kDataOffset;
        // Bounded: a file shorter than its header has no data rather than a negative length.
        const long n = std::max(0L, file.length() - static_cast<long>(picture::kDataOffset));
        const auto count = [](std::size_t got) { return static_cast<std::uint16_t>(got); };

        if (cache_mode == 1) {
            if (!valid_slot()) return 0;   // Bounded: no slot outside 0..16 is written
            const auto slot = static_cast<std::size_t>(gs.cache_slot);
            gs.cache_width[slot] = picture_width();
            gs.cache_height[slot] = picture_height();
            // Bounded: data larger than a slot is cut at the slot's end.
            const auto want = static_cast<std::size_t>(std::min<long>(n, static_cast<long>(kCacheSlotBytes)));
            gs.picture_data_size = count(file.read(slot_bytes().first(want)));
            gs.cache_size[slot] = gs.picture_data_size;
            return 0;
        }

        if (gs.picture_kind == 10) {
            file.close();
            decode_picture(0);
        } else if (gs.picture_kind > 0) {
            if (n > static_cast<long>(kPictureDataLimit)) {
                file.close();
                end_with_message(std::string(kTooLargeMessage) + "\n");
            }
            gs.picture_data_size = count(file.read(std::span<std::uint8_t>(packed_buffer).first(static_cast<std::size_t>(n))));
            file.close();
            decode_picture(gs.picture_data_size);
        } else {
            // Bounded: plain planes larger than the plane buffer are cut at its end.
            const auto want = static_cast<std::size_t>(std::min<long>(n, static_cast<long>(plane_buffer.size())));
            gs.picture_data_size = count(file.read(std::span<std::uint8_t>(plane_buffer).first(want)));
        }
    }
    gs.plane_size = static_cast<std::uint16_t>((static_cast<std::uint16_t>(picture_width()) / 8u) *
                                               static_cast<std::uint16_t>(picture_height()));
    draw_picture(x, y);
    return 0;
}

void decode_picture(std::uint16_t byte_count) {
    const picture::Ring ring(gs.lzss_ring);
    if (gs.picture_kind == 3) {
        // Bounded: the decode stops at the end of the plane buffer, whatever the stream says.
        picture::lzss_decode(packed_buffer, byte_count, plane_buffer, ring);
    } else if (gs.picture_kind == 10) {
        File file(gs.picture_name);
        if (!file.f) {
            // Mended: the screen library is shut down and the reason said before the program ends.
            end_with_message(std::string(kCannotReopenMessage) + " fname = " + gs.picture_name + "\n");
        }
        std::fseek(file.f, gs.picture_data_offset, SEEK_SET);
        const picture::ByteReader reader = [&file](std::span<std::uint8_t> buf) { return file.read(buf); };
        picture::lzss_decode_stream(reader, std::span<std::uint8_t>(plane_buffer).first(kStreamSplit), packed_buffer, ring);
    }
}

void set_standard_palette() {
    const picture::Palette p = picture::standard_palette(gs.palette_choice);
    for (std::size_t i = 0; i < p.size(); ++i) set_palette_entry(static_cast<std::int16_t>(i), p[i]);
}

void show_picture() {
    hide_pointer();
    const std::int16_t r = load_picture(gs.picture_x, gs.picture_y, gs.picture_name);
    if (r == 0) return;
    // The loader closes its own file; the scenario's text file is the only other open stream.
    if (gs.text_file) {
        std::fclose(gs.text_file);
        gs.text_file = nullptr;
    }
    text_clear_rect(0, 19, 79, 21);
    text_printf_at(2, 20, "pr = %d", r);
    text_printf("    fname = %s", gs.picture_name);
    text_printf_at(2, 22, "%s", kNoPictureMessage);
    prompt_and_clear();
}

void plot_pixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
    if (x < 0 || x > 639 || y < 0 || y > 399) return;
    const auto off = static_cast<std::uint16_t>(x / 8 + kBytesPerLine * y);
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    pc98::Machine& m = pc98::machine();
    for (std::size_t p = 0; p < kPlaneCount; ++p) {
        const pc98::FarPtr at{off, kPlaneSegments[p]};
        const std::uint8_t v = m.read8(at);
        m.write8(at, static_cast<std::uint8_t>((colour >> p) & 1 ? v | mask : v & ~mask));
    }
}

// --- Wrappers ---------------------------------------------------------------------------------

void show_picture_at(std::int16_t x, std::int16_t y, const char* name) {
    gs.picture_name = name;
    gs.picture_x = x;
    gs.picture_y = y;
    show_picture();
}

void load_gunfight_picture() {
    gs.picture_kind = 3;
    // Mended: effect 7 decodes the range without drawing it, yet the gallery copies and patches
    // it as if it were on the screen; it is drawn at once instead.
    gs.picture_effect = 0;
    cache_mode = 0;
    gs.picture_transparent = 0;
    gs.palette_choice = 0;
    show_picture_at(48, 80, "fgt1.pex");
}

void show_ball() {
    gs.palette_choice = 9;
    set_raw_defaults();
    show_picture_at(112, 88, "ball.ped");
}

void show_picture_reveal(std::int16_t x, std::int16_t y, const char* name, std::int16_t transparent) {
    gs.picture_effect = 3;
    gs.picture_kind = 3;
    gs.palette_choice = 9;
    gs.picture_x = x;
    gs.picture_y = y;
    gs.picture_name = name;
    if (transparent == 1) {
        show_transparent_picture();
    } else {
        gs.picture_transparent = 0;
        show_picture();
    }
}

void erase_picture_wipe(std::int16_t x, std::int16_t y, const char* name) {
    gs.picture_transparent = 1;
    gs.picture_kind = 3;
    gs.wipe_source = 2;
    gs.picture_effect = 4;
    gs.palette_choice = 9;
    show_picture_at(x, y, name);
    gs.picture_transparent = 0;
    gs.wipe_source = 0;
    gs.picture_effect = 3;
}

void set_packed_defaults() {
    set_raw_defaults();
    gs.picture_kind = 3;
    gs.picture_x = 224;
    gs.picture_y = 112;
}

void set_raw_defaults() {
    gs.picture_kind = 0;
    gs.picture_effect = 0;
    gs.wipe_source = 0;
    gs.picture_transparent = 0;
}

void show_chip() {
    set_raw_defaults();
    gs.picture_transparent = 1;
    gs.chip_x = gs.picture_x;
    gs.chip_y = gs.picture_y;
    gs.picture_name = "tip.ped";
    show_picture();
}

void show_chip_on_number() {
    const std::int16_t n = gs.roulette_number;
    const std::int16_t k = n % 3 == 0 ? 2 : static_cast<std::int16_t>(n % 3 - 1);
    gs.chip_column = k;
    gs.picture_x = static_cast<std::int16_t>(416 + 54 * k);
    gs.picture_y = static_cast<std::int16_t>(81 + 18 * ((n - 1) / 3));
    show_chip();
}

void show_reveal_at_152_88() {
    gs.picture_kind = 3;
    gs.picture_effect = 3;
    gs.picture_x = 152;
    gs.picture_y = 88;
    show_picture();
}

void show_transparent_picture() {
    if (gs.picture_kind != 0) gs.picture_kind = 3;
    if (gs.picture_effect != 0) gs.picture_effect = 3;
    gs.picture_transparent = 1;
    show_picture();
}

void set_cache_draw() {
    cache_mode = 2;
    gs.picture_transparent = 1;
    gs.picture_kind = 0;
    gs.picture_effect = 0;
}

}  // namespace game
