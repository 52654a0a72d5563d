// The range and the sheet of sprite frames. The gunmen are drawn once through the picture cache
// over the range on page 0, each frame copied into the margins of page 1, and erased again from
// the clean copy of the range that page 1 holds.
#include <array>

#include "picture/picture.h"
#include "scenario/text_window.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "shell/state/game_state.h"
#include "shooting/gallery.h"

namespace game {

namespace {

constexpr int16_t kSheetTextEntry = 16;
constexpr int16_t kShown = 1, kHidden = 0;

constexpr std::array<const char*, 4> kGunmanFiles = {"gunman1.ped", "gunman2.ped", "gunman3.ped", "gunman4.ped"};

struct SheetFrame {
    int16_t slot;
    int16_t x, y;          // drawn at; the copy rectangle starts here
    int16_t width, height; // of the copy rectangle, ends included
    int16_t sheet_x, sheet_y;
};

constexpr std::array<SheetFrame, 11> kSheetFrames = {{
    {0, 144, 179, 48, 83, 0, 0},
    {0, 184, 179, 48, 83, 0, 83},
    {0, 472, 181, 48, 83, 0, 166},
    {1, 232, 173, 32, 56, 56, 0},
    {1, 400, 162, 32, 56, 104, 0},
    {2, 272, 161, 24, 46, 0, 249},
    {3, 320, 156, 16, 30, 96, 224},
    {2, 368, 156, 24, 46, 64, 166},
    {3, 344, 155, 16, 30, 104, 166},
    {2, 296, 161, 24, 46, 80, 84},
    {3, 336, 156, 16, 30, 120, 84},
}};

constexpr int16_t kRunnerSlot = 3;
constexpr int16_t kFirstPictureIconX = 48;

// Draws a cached gunman at x,y over the range on page 0, colour 0 showing the range through.
void draw_cached(int16_t slot, int16_t x, int16_t y) {
    set_cache_draw();
    gs.cache_slot = slot;
    load_picture(x, y, kGunmanFiles[static_cast<size_t>(slot)]);
}

void erase_drawing() { copy_rect(1, kRangeErase, 0, kRangeErase.x1, kRangeErase.y1); }

}  // namespace

void load_range() {
    load_gunfight_picture();
    // Mended: the fourth magazine icon stands at x 16, left of the picture's own position, so
    // the picture cannot carry it: it is copied from the icon at x 48.
    constexpr int16_t x = kFirstPictureIconX;
    copy_page_rect(0, x, kMagazineIconY, x + kMagazineIconStep - 1, kMagazinePatch.y2, 0, x - kMagazineIconStep,
                   kMagazineIconY, kAllPlanes);
}

void build_gunfight_sheet() {
    load_range();
    show_entry(show_same_lines, kSheetTextEntry);

    graphics_screen(3, 0, 0, kShown);
    copy_page_rect(0, 0, 0, 639, 399, 1, 0, 0, kAllPlanes);

    gs.picture_effect = 0;
    gs.picture_kind = 0;
    gs.picture_transparent = 1;
    for (int16_t slot = 0; slot < static_cast<int16_t>(kGunmanFiles.size()); ++slot) {
        cache_mode = 1;
        gs.cache_slot = slot;
        load_picture(0, 0, kGunmanFiles[static_cast<size_t>(slot)]);
    }

    graphics_screen(3, 0, 0, kHidden);
    for (const SheetFrame& f : kSheetFrames) {
        draw_cached(f.slot, f.x, f.y);
        copy_rect(0, rect_at(f.x, f.y, f.width, f.height), 1, f.sheet_x, f.sheet_y);
        erase_drawing();
    }
    for (int16_t k = 0; k < kRunnerFrames; ++k) {
        const int16_t x = runner_x(k);
        draw_cached(kRunnerSlot, x, kRunnerY);
        copy_rect(0, runner_at(x, kRunnerY), 1, runner_sheet_x(k), runner_sheet_y(k));
    }
    erase_drawing();

    graphics_screen(3, 0, 0, kShown);
    show_pointer();
    text_clear_rect(0, 20, 79, 23);
}

}  // namespace game
