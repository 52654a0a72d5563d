/*
 * Keeps copies of screen rectangles in spare video memory and puts them back. save_region takes a
 * free record, clips the rectangle and appends a text block and one block per plane at
 * store_pointer; restore_region walks those blocks back to the screen and, on release, closes the
 * gap they leave. A record holds only its starting address, so saving, restoring and compacting
 * must visit the blocks in the same order and locate each through place(). region_store_init comes
 * first and makes all earlier handles invalid.
 */
#include "screen/region_store.h"

#include <algorithm>

#include "machine/machine.h"
#include "screen/graphics.h"
#include "screen/text.h"

namespace game {

uint32_t store_pointer = kStoreRegion1;
int16_t store_kind = 0;
int16_t draw_page = 0, store_page = 1;
std::array<RegionEntry, kRegionCount> region_table{};

namespace {

constexpr uint16_t kModePort = 0x6A;  // 01h: 16-colour mode, plane E000h reachable
constexpr uint16_t kProbeBytes = 32000;
constexpr uint8_t kProbeFill = 0xFF, kProbeMark = 0x55;
constexpr std::array<int, 4> kShellGaps = {10, 5, 2, 1};

// The offset stays below 16, so a block of up to 65,520 bytes never wraps within its segment:
// A8123h becomes A812h:0003h.
pc98::FarPtr at_linear(uint32_t linear) {
    return pc98::FarPtr{static_cast<uint16_t>(linear & 0xF), static_cast<uint16_t>(linear >> 4)};
}

// Port 6Ah around store accesses when plane E000h is reached in 8-colour mode.
void open_plane_e() {
    if (store_kind == 2) pc98::machine().out(kModePort, 0x01);
}
void close_plane_e() {
    if (store_kind == 2) pc98::machine().out(kModePort, 0x00);
}

// Where a block of n bytes meant for address a really lies: at a, or at the start of region 2
// when region 1 has no room left and region 2 is usable. False when it fits nowhere.
bool place(uint32_t a, uint32_t n, uint32_t& at) {
    // A block is never split: at BFF00h only 256 bytes are left, so 1,000 bytes go to E0000h and
    // the tail stays unused. The answer depends only on address, size and store_kind, which lets
    // later walks repeat the choice.
    if (store_space_left(a) >= n) {
        at = a;
        return true;
    }
    // Bounded: region 2 is taken only when the block fits there too.
    if (store_kind != 0 && a < kStoreRegion2 && store_space_left(kStoreRegion2) >= n) {
        at = kStoreRegion2;
        return true;
    }
    return false;
}

struct Geometry {
    uint32_t w = 0;          // cells or byte columns
    uint32_t text_rows = 0;  // 0 without text
    uint32_t lines = 0;      // 0 without graphics
    int planes = 0;
};

Geometry geometry_of(const RegionEntry& e, int planes) {
    Geometry g;
    g.w = uint32_t{e.x2} - e.x1 + 1;
    if (e.flags & kRegionText) g.text_rows = uint32_t{e.y2} - e.y1 + 1;
    if (e.flags & kRegionGraphics) {
        g.lines = uint32_t{e.line2} - e.line1 + 1;
        g.planes = planes;
    }
    return g;
}

// The sizes of a record's blocks in store order: the text block, then one block per plane.
template <typename F>
bool for_each_block(const Geometry& g, F&& block) {
    // A cell takes three bytes, two of code and one of attribute, so 10 by 5 cells need 150. The
    // callback gets -1 for the text block, and its false ends the walk.
    if (g.text_rows && !block(-1, 3 * g.w * g.text_rows)) return false;
    for (int p = 0; p < g.planes; ++p)
        if (!block(p, g.w * g.lines)) return false;
    return true;
}

uint32_t text_offset(uint32_t x, uint32_t y) { return (x + pc98::kTextColumns * y) * 2; }

// Free records sort first, then used ones by address. The record being released still has flags
// set, so it keeps its place among the used ones, and whatever sorts behind it has to move.
bool releases_first(const RegionEntry& a, const RegionEntry& b) {
    const bool a_free = a.flags == 0, b_free = b.flags == 0;
    if (a_free != b_free) return a_free;
    return !a_free && a.address < b.address;
}
bool numbered_before(const RegionEntry& a, const RegionEntry& b) { return a.number < b.number; }

void shell_sort(bool (*before)(const RegionEntry&, const RegionEntry&)) {
    for (const int gap : kShellGaps) {
        for (int i = gap; i < kRegionCount; ++i) {
            const RegionEntry e = region_table[static_cast<size_t>(i)];
            int j = i;
            for (; j >= gap && before(e, region_table[static_cast<size_t>(j - gap)]); j -= gap)
                region_table[static_cast<size_t>(j)] = region_table[static_cast<size_t>(j - gap)];
            region_table[static_cast<size_t>(j)] = e;
        }
    }
}

// Closes the gap the record being released leaves: every record stored after it moves down.
void compact(RegionEntry& released) {
    pc98::Machine& m = pc98::machine();
    released.flags |= kRegionReleasing;
    shell_sort(releases_first);
    // The sort moves entries between slots, so `released` may now refer to another record; the
    // flag finds the right one.
    size_t i = 0;
    while (i < region_table.size() && !(region_table[i].flags & kRegionReleasing)) ++i;
    if (i == region_table.size()) return;
    region_table[i].flags &= static_cast<uint8_t>(~kRegionReleasing);
    uint32_t b = region_table[i].address;
    for (++i; i < region_table.size(); ++i) {
        RegionEntry& e = region_table[i];
        uint32_t old = e.address;
        // This is the address before placement, as in save_region, so the next walk makes the same
        // jump to region 2.
        e.address = b;
        // The target never lies above the source, because b is never ahead of old and both follow
        // the same placement rule. A forward copy is therefore correct even when the blocks
        // overlap. Releasing 300 bytes at A8000h moves the record at A812Ch down to A8000h.
        for_each_block(geometry_of(e, e.planes), [&](int, uint32_t n) {
            uint32_t to = 0, from = 0;
            if (!place(b, n, to) || !place(old, n, from)) return false;
            m.copy(at_linear(to), at_linear(from), n);  // forwards, byte by byte
            b = to + n;
            old = from + n;
            return true;
        });
    }
    store_pointer = b;
    // Handles index the table as number - 1, so number order must be back before returning.
    shell_sort(numbered_before);
}

}  // namespace

uint32_t store_space_left(uint32_t address) {
    // Expects an address in A8000h-C0000h or E0000h-E8000h; one in between would wrap to a huge
    // unsigned value. An exactly full region gives 0.
    return address > kStoreRegion2 - 1 ? kStoreRegion2End - address : kStoreRegion1End - address;
}

void region_store_init(int16_t page, int16_t probe) {
    pc98::Machine& m = pc98::machine();
    region_table = {};
    for (size_t i = 0; i < region_table.size(); ++i) region_table[i].number = static_cast<uint8_t>(i + 1);
    draw_page = page;
    store_page = page == 0 ? 1 : 0;
    store_kind = 1;
    // With sixteen_colour set, region 2 counts as usable without a test, so the colour mode must
    // be settled before this call.
    if (sixteen_colour == 0) {
        if (probe) {
            select_access_page(draw_page);
            m.out(kModePort, 0x01);
            // The draw page gets FFh and the store page 55h at the same address; region 2 is used
            // only if 55h reads back. This overwrites 32,000 bytes of the draw page's plane.
            m.fill8(pc98::FarPtr{0, pc98::kPlaneSegments[3]}, kProbeFill, kProbeBytes);
            select_access_page(store_page);
            m.write8(pc98::FarPtr{0, pc98::kPlaneSegments[3]}, kProbeMark);
            store_kind = m.read8(pc98::FarPtr{0, pc98::kPlaneSegments[3]}) == kProbeMark ? 2 : 0;
            m.out(kModePort, 0x00);
        } else {
            store_kind = 0;
        }
    }
    store_pointer = kStoreRegion1;
    select_access_page(draw_page);
}

int16_t save_region(int16_t flags, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    pc98::Machine& m = pc98::machine();
    auto free_record = std::find_if(region_table.begin(), region_table.end(), [](const RegionEntry& e) { return e.flags == 0; });
    if (free_record == region_table.end()) return 0;
    RegionEntry& e = *free_record;

    const bool pixels = flags & kRegionPixels;
    // Bounded: text cells are saved only for rectangles given in cells; pixel lines would
    // reach far past the text screen.
    const bool text = (flags & kRegionText) && !pixels;
    const bool graphics = flags & kRegionGraphics;
    if (!text && !graphics) return 0;
    int ix1 = std::max<int>(x1, 0), iy1 = std::max<int>(y1, 0);
    int ix2 = x2, iy2 = y2;
    if (pixels) {
        ix2 = std::min(ix2, pc98::kScreenWidth - 1);
        iy2 = std::min(iy2, pc98::kScreenHeight - 1);
    } else {
        const int rows = text_state.rows > 0 ? text_state.rows : pc98::kTextRows;
        ix2 = std::min(ix2, pc98::kTextColumns - 1);
        iy2 = std::min(iy2, rows - 1);
    }
    // Bounded: an empty rectangle would give negative block sizes.
    if (ix1 > ix2 || iy1 > iy2) return 0;
    // Taken before placement: if the first block does not fit in region 1, its bytes start at
    // E0000h while this still names the old position.
    e.address = store_pointer;

    open_plane_e();
    // A text block that finds no place fails before store_pointer has moved; later failures rewind
    // it, which drops the blocks already stored.
    const auto fail = [&](bool undo) {
        if (undo) store_pointer = e.address;
        e.flags = 0;
        close_plane_e();
        select_access_page(draw_page);
        return int16_t{0};
    };
    uint32_t at = 0;
    if (text) {
        e.x1 = static_cast<uint8_t>(ix1);
        e.x2 = static_cast<uint8_t>(ix2);
        e.y1 = static_cast<uint8_t>(iy1);
        e.y2 = static_cast<uint8_t>(iy2);
        const uint32_t w = static_cast<uint32_t>(ix2 - ix1 + 1);
        if (!place(store_pointer, 3 * w * static_cast<uint32_t>(iy2 - iy1 + 1), at)) return fail(false);
        select_access_page(store_page);
        store_pointer = at;
        // Each row is stored as 2w code bytes followed by w attribute bytes; the attribute plane
        // is read at even offsets only.
        for (int y = iy1; y <= iy2; ++y) {
            const uint32_t cell = text_offset(static_cast<uint32_t>(ix1), static_cast<uint32_t>(y));
            m.copy(at_linear(store_pointer), pc98::FarPtr{static_cast<uint16_t>(cell), pc98::kTextCodeSegment}, 2 * w);
            store_pointer += 2 * w;
            for (uint32_t i = 0; i < w; ++i)
                m.write8(store_pointer++, m.read8(pc98::FarPtr{static_cast<uint16_t>(cell + 2 * i), pc98::kTextAttrSegment}));
        }
    }
    if (graphics) {
        int line1 = 0, line2 = 0;
        if (pixels) {
            // Whole bytes are saved: x from 13 to 42 becomes columns 1 to 5, which are pixels 8 to
            // 47.
            ix1 /= 8;
            ix2 /= 8;
            line1 = iy1;
            line2 = iy2;
        } else {
            line1 = iy1 * text_state.row_height;
            line2 = (iy2 + 1) * text_state.row_height - 1;
            // Bounded: rows past the bottom of the screen have no lines to save.
            line2 = std::min(line2, pc98::kScreenHeight - 1);
            if (line1 > line2) return fail(true);
        }
        e.x1 = static_cast<uint8_t>(ix1);
        e.x2 = static_cast<uint8_t>(ix2);
        if (!text) {
            // geometry_of takes the height of graphics from the line fields, so the cut at 255
            // does not affect what is restored.
            e.y1 = static_cast<uint8_t>(std::min(iy1, 255));
            e.y2 = static_cast<uint8_t>(std::min(iy2, 255));
        }
        e.line1 = static_cast<uint16_t>(line1);
        e.line2 = static_cast<uint16_t>(line2);
        const uint32_t w = static_cast<uint32_t>(ix2 - ix1 + 1);
        for (int p = 0; p < graphics_plane_count(); ++p) {
            // Each plane is placed by itself. From an empty store, a full 16-colour screen without
            // text puts three planes of 32,000 bytes in region 1, leaving 2,304, and the fourth in
            // region 2.
            if (!place(store_pointer, w * static_cast<uint32_t>(line2 - line1 + 1), at)) return fail(true);
            store_pointer = at;
            for (int line = line1; line <= line2; ++line) {
                // Screen and store use the same addresses on two pages, and one page is selected
                // at a time, so each line travels through a local buffer.
                select_access_page(draw_page);
                std::array<uint8_t, pc98::kBytesPerLine> bytes{};
                const std::span<uint8_t> row = std::span<uint8_t>(bytes).first(w);
                m.read_block(pc98::FarPtr{static_cast<uint16_t>(ix1 + pc98::kBytesPerLine * line), pc98::kPlaneSegments[static_cast<size_t>(p)]}, row);
                select_access_page(store_page);
                m.write_block(at_linear(store_pointer), row);
                store_pointer += w;
            }
        }
        select_access_page(draw_page);
    }
    close_plane_e();
    select_access_page(draw_page);
    // Non-zero flags mark the record as used, so they are set only once all blocks are stored.
    e.flags = static_cast<uint8_t>((text ? kRegionText : 0) | (graphics ? kRegionGraphics : 0) | (pixels ? kRegionPixels : 0));
    e.planes = static_cast<uint8_t>(graphics ? graphics_plane_count() : 0);
    return e.number;
}

int16_t restore_region(int16_t handle, int16_t flags) {
    if (handle < 1 || handle > kRegionCount) return 1;
    pc98::Machine& m = pc98::machine();
    RegionEntry& e = region_table[static_cast<size_t>(handle - 1)];
    if (e.flags == 0) return 1;
    const Geometry g = geometry_of(e, e.planes);
    if (!(flags & kRestoreNoRedraw)) {
        open_plane_e();
        uint32_t a = e.address;
        const bool ok = for_each_block(g, [&](int plane, uint32_t n) {
            uint32_t at = 0;
            if (!place(a, n, at)) return false;
            // Follows a jump to region 2, so that the next block is looked for behind this one.
            a = at;
            if (plane < 0) {
                select_access_page(store_page);
                for (uint32_t y = e.y1; y <= e.y2; ++y) {
                    const uint32_t cell = text_offset(e.x1, y);
                    m.copy(pc98::FarPtr{static_cast<uint16_t>(cell), pc98::kTextCodeSegment}, at_linear(a), 2 * g.w);
                    a += 2 * g.w;
                    for (uint32_t i = 0; i < g.w; ++i)
                        m.write8(pc98::FarPtr{static_cast<uint16_t>(cell + 2 * i), pc98::kTextAttrSegment}, m.read8(a++));
                }
                return true;
            }
            for (uint32_t line = e.line1; line <= e.line2; ++line) {
                std::array<uint8_t, pc98::kBytesPerLine> bytes{};
                const std::span<uint8_t> row = std::span<uint8_t>(bytes).first(g.w);
                select_access_page(store_page);
                m.read_block(at_linear(a), row);
                select_access_page(draw_page);
                m.write_block(pc98::FarPtr{static_cast<uint16_t>(e.x1 + pc98::kBytesPerLine * line), pc98::kPlaneSegments[static_cast<size_t>(plane)]}, row);
                a += g.w;
            }
            return true;
        });
        if (!ok) {
            // The record stays in use after a failed redraw, even if a release was asked for.
            close_plane_e();
            select_access_page(draw_page);
            return 1;
        }
    }
    if (flags & kRestoreRelease) {
        // compact copies within the store, so the store page and plane E000h must be reachable
        // first.
        select_access_page(store_page);
        open_plane_e();
        const uint8_t number = e.number;
        compact(e);
        // The table is in number order again.
        region_table[number - 1u].flags = 0;
        region_table[number - 1u].planes = 0;
    }
    close_plane_e();
    select_access_page(draw_page);
    return 0;
}

}  // namespace game
