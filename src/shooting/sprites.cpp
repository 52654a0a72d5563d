// Gunmen, bullets and the damage bar on page 0, copied from the sheet and the clean range of
// page 1.
#include "picture/picture.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "screen/timing.h"
#include "shell/state/game_state.h"
#include "shooting/gallery.h"

namespace game {

namespace {

constexpr uint16_t kFlashGunmanTicks = 5;
constexpr uint16_t kRunnerTicks = 5;
constexpr std::array<int16_t, 7> kFlashPlaces = {20, 0, 1, 2, 22, 3, 23};

}  // namespace

void copy_rect(int16_t from, const Rect& r, int16_t to, int16_t x, int16_t y) {
    copy_page_rect(from, r.x1, r.y1, r.x2, r.y2, to, x, y, kAllPlanes);
}

const GunmanPlace* find_place(int16_t place) {
    for (const GunmanPlace& p : kGunmanPlaces)
        if (p.place == place) return &p;
    return nullptr;
}

void show_gunman() {
    gs.gunman_visible = 1;
    hide_pointer();
    if (const GunmanPlace* p = find_place(gs.gunman_position)) copy_rect(1, p->frame, 0, p->x, p->y);
}

// gunman_position must still be the place last shown, because the erased rectangle is worked out
// from it.
void hide_gunman() {
    hide_pointer();
    gs.gunman_visible = 0;
    // The clean range of page 1 under the frame's place.
    if (const GunmanPlace* p = find_place(gs.gunman_position))
        copy_rect(1, moved_to(p->frame, p->x, p->y), 0, p->x, p->y);
}

// Blanks one bullet per pending shot; clearing shot_pending makes further calls blank nothing
// until it is set again. Shot 0 blanks x 480 and shot 14 x 144, so the position is taken before
// the count goes up.
void spend_bullet() {
    hide_pointer();
    if (gs.shot_pending != 1) return;
    copy_rect(1, kBulletPatch, 0, bullet_x(gs.magazine_shots), kBulletRowY);
    ++gs.magazine_shots;
    gs.shot_pending = 0;
}

// Draws the block for the present count without raising it: count 0 fills x 120-144, count 1 x
// 145-169.
void show_damage() {
    const int16_t x0 = static_cast<int16_t>(120 + kDamageBlock * gs.damage_count);
    for (int16_t y = kDamageY1; y <= kDamageY2; ++y)
        for (int16_t x = x0; x < x0 + kDamageBlock; ++x) plot_pixel(x, y, kDamageColour);
}

void flash_gunman() {
    show_gunman();
    wait_ticks(kFlashGunmanTicks);
    hide_gunman();
}

// Leaves gunman_position at 23, a place that cannot be shot.
void run_flash_sequence() {
    for (int16_t place : kFlashPlaces) {
        gs.gunman_position = place;
        flash_gunman();
    }
}

void run_runner() {
    for (int16_t k = 0; k < kRunnerFrames; ++k) {
        const int16_t x = runner_x(k);
        // Frame 5 comes from 568,90 of the sheet and is shown at x 376; erasing it before the next
        // frame keeps one figure on screen at a time.
        copy_rect(1, runner_at(runner_sheet_x(k), runner_sheet_y(k)), 0, x, kRunnerY);
        wait_ticks(kRunnerTicks);
        copy_rect(1, runner_at(x, kRunnerY), 0, x, kRunnerY);
    }
}

}  // namespace game
