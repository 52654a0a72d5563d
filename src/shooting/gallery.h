// The shooting gallery: gunmen appear one at a time at fixed places of the range and fire back
// when the player is slow. Page 0 is the screen; page 1 holds the clean range, from which every
// sprite is erased, and in its margins the sheet of sprite frames. Every rectangle is x1,y1-x2,y2
// with both ends included, copied with all four planes.
#pragma once

#include <array>
#include <cstdint>

#include "shell/services.h"
#include "shooting/flash_screen.h"

namespace game {

// --- The operations -----------------------------------------------------------------------------
void build_gunfight_sheet();
void run_bout(int16_t palette_choice);
int16_t run_standoff();
void show_gunman();
void hide_gunman();
void spend_bullet();
void show_damage();
void flash_gunman();
void run_flash_sequence();
void run_runner();
void end_bout();

// Gunmen to down in a bout: 3-10.
int16_t draw_bout_quota();
// The steps run_standoff is made of.
// Draws the next position (a repeat is mirrored), shows its gunman, draws the window and the fire
// limit and starts the clock; returns the window in ticks.
uint32_t begin_appearance();
// The processing of one press reported at a poll.
void take_shot();
// The gunman fires; the standoff ends.
void gunman_fires();
void out_of_ammunition();
// The range as the gallery expects it: "fgt1.pex" drawn at 48,80 with four magazine icons.
void load_range();

// --- Places -----------------------------------------------------------------------------------
struct Rect {
    int16_t x1, y1, x2, y2;
};

// The rectangle from x,y that reaches `width` and `height` pixels further (so x2 = x + width).
constexpr Rect rect_at(int16_t x, int16_t y, int16_t width, int16_t height) {
    return {x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
}
// A rectangle of r's size with its top-left corner at x,y.
constexpr Rect moved_to(const Rect& r, int16_t x, int16_t y) {
    return rect_at(x, y, static_cast<int16_t>(r.x2 - r.x1), static_cast<int16_t>(r.y2 - r.y1));
}

// Copies r of page `from` to x,y of page `to`.
void copy_rect(int16_t from, const Rect& r, int16_t to, int16_t x, int16_t y);

struct GunmanPlace {
    int16_t place;
    Rect frame;          // on page 1
    int16_t x, y;        // where the frame is shown; erased from the same place of page 1
    Rect hit;            // a press strictly inside both bounds downs the gunman
};

// Places 0-7 can be shot; 20, 22 and 23 appear only in the flash sequence.
inline constexpr int16_t kShootablePlaces = 8;
inline constexpr std::array<GunmanPlace, 11> kGunmanPlaces = {{
    {0, {0, 83, 48, 165}, 184, 179, {192, 182, 224, 234}},
    {1, {56, 0, 88, 56}, 232, 173, {238, 175, 258, 210}},
    {2, {0, 249, 24, 295}, 272, 161, {276, 162, 292, 184}},
    {3, {96, 224, 112, 254}, 320, 156, {322, 157, 334, 173}},
    {4, {0, 166, 48, 248}, 472, 181, {480, 182, 512, 232}},
    {5, {104, 0, 136, 56}, 400, 162, {406, 162, 426, 192}},
    {6, {64, 166, 88, 212}, 368, 156, {372, 156, 388, 169}},
    // The stored right edge (258) lies left of the left edge, so nobody could hit this place; the
    // box is set inside the sprite (344-359 x 155-185) as place 3's is for the same picture.
    {7, {104, 166, 120, 196}, 344, 155, {346, 156, 358, 168}},
    {20, {0, 0, 48, 82}, 144, 179, {0, 0, 0, 0}},
    {22, {80, 84, 104, 130}, 296, 161, {0, 0, 0, 0}},
    {23, {120, 84, 136, 114}, 336, 156, {0, 0, 0, 0}},
}};

// The place's entry, or null for a place that shows nothing.
const GunmanPlace* find_place(int16_t place);

// --- The range's furniture, kept on the clean range of page 1 ----------------------------------
inline constexpr int16_t kRangeX = 48, kRangeY = 80;
inline constexpr Rect kRangeErase = {144, 80, 520, 295};   // the part of page 1 kept clean
inline constexpr int16_t kBulletRowY = 288;
inline constexpr Rect kBulletRow = {144, 288, 496, 295};    // fifteen cells of 24 from x 144
inline constexpr Rect kBulletPatch = {504, 288, 520, 295};
// The cell that shot k (0-14) of a magazine blanks: the bullets go from the right, x 480 first.
constexpr int16_t bullet_x(int16_t shot) { return static_cast<int16_t>((20 - shot) * 24); }
inline constexpr int16_t kMagazineIconY = 272;
inline constexpr Rect kMagazinePatch = {504, 272, 528, 295};
inline constexpr int16_t kMagazineIconStep = 32;            // icons at x 112, 80, 48, 16
inline constexpr int16_t kDamageColour = 2;
inline constexpr int16_t kDamageY1 = 273, kDamageY2 = 277, kDamageBlock = 25;

inline constexpr int16_t kMagazineSize = 15;
inline constexpr int16_t kMagazines = 4;
inline constexpr int16_t kHitsToLose = 14;
inline constexpr uint16_t kTimerInterval = 10;              // x 10 ms: a tick of 100 ms

// Runner frames: eight of gunman4.ped on page 1, drawn at x = 176 + 40 k, y 156.
inline constexpr int16_t kRunnerFrames = 8;
inline constexpr int16_t kRunnerY = 156, kRunnerWidth = 16, kRunnerHeight = 30;
constexpr int16_t runner_x(int16_t k) { return static_cast<int16_t>(176 + 40 * k); }
constexpr int16_t runner_sheet_x(int16_t k) { return k < 4 ? 536 : 568; }
constexpr int16_t runner_sheet_y(int16_t k) { return static_cast<int16_t>(60 + 30 * (k % 4)); }
constexpr Rect runner_at(int16_t x, int16_t y) { return rect_at(x, y, kRunnerWidth, kRunnerHeight); }

// The system menu opened from the corner clears this part of the range.
inline constexpr Rect kSystemMenuArea = {kSystemMenuRect.x1, kSystemMenuRect.y1, kSystemMenuRect.x2, kSystemMenuRect.y2};

}  // namespace game
