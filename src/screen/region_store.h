// Saving and restoring rectangles of text cells and graphics planes under windows. The saved
// bytes go into the video memory of the page not drawn on (the store page), used as one linear
// store that is compacted whenever a record is released, so windows may close in any order.
#pragma once

#include <array>
#include <cstdint>

namespace game {

inline constexpr int kRegionCount = 20;

// Record flags.
inline constexpr uint8_t kRegionText = 0x01;
inline constexpr uint8_t kRegionGraphics = 0x02;
inline constexpr uint8_t kRegionPixels = 0x04;     // coordinates in pixels, not text cells
inline constexpr uint8_t kRegionReleasing = 0x80;  // marks the record released during compaction
// restore_region flags.
inline constexpr int16_t kRestoreRelease = 0x01;
inline constexpr int16_t kRestoreNoRedraw = 0x02;

// Linear addresses of the store: region 1 is planes A800h-B800h of the store page, region 2
// its plane E000h.
inline constexpr uint32_t kStoreRegion1 = 0xA8000, kStoreRegion1End = 0xC0000;
inline constexpr uint32_t kStoreRegion2 = 0xE0000, kStoreRegion2End = 0xE8000;

struct RegionEntry {
    uint8_t number = 0;   // 1-20, fixed at set-up
    uint8_t flags = 0;    // 0 = free
    uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // text cells; byte columns for graphics
    uint16_t line1 = 0, line2 = 0;            // pixel lines of the saved graphics
    uint32_t address = 0;                     // linear store address of the first saved byte
    // Bounded: the plane blocks kept (3, or 4 with `sixteen_colour` at the save), so a change of
    // colour mode between save and restore cannot misread the store.
    uint8_t planes = 0;
};

extern uint32_t store_pointer;
extern int16_t store_kind;  // 0 region 1 only; 1 region 2 too; 2 region 2 with port 6Ah set around each access
extern int16_t draw_page, store_page;
extern std::array<RegionEntry, kRegionCount> region_table;

void region_store_init(int16_t page, int16_t probe);
uint32_t store_space_left(uint32_t address);
// A handle 1-20, or 0 when no record is free or the store is full.
int16_t save_region(int16_t flags, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// 0 done; 1 bad or free handle, or a store error.
int16_t restore_region(int16_t handle, int16_t flags);

}  // namespace game
