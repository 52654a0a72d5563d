// A bout: standoffs until the quota of gunmen is downed, the damage bar is full or the four
// magazines are spent. A standoff is a run of appearances; the interval timer counts each
// appearance's ticks into shot_clock, and the standoff ends when the gunman fires.
#include <array>

#include "casino/draw_random.h"
#include "scenario/text_window.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "screen/text.h"
#include "screen/timing.h"
#include "shell/services.h"
#include "shell/state/game_state.h"
#include "shooting/gallery.h"
#include "sound/music.h"

namespace game {

namespace {

constexpr int16_t kPositions = 17;         // positions 0-17; 8-17 show nobody
constexpr int16_t kWindowBound = 12;       // appearance window 1-13 ticks
constexpr int16_t kFireLimitBound = 35;    // fire limit 8-35 ticks
constexpr int16_t kFireLimitLow = 8, kFireLimitRaise = 15;
constexpr int16_t kQuotaBound = 10, kQuotaLow = 5, kQuotaRaise = 3;
constexpr int16_t kHitBound = 17, kHitAbove = 10;  // the player is hit when the draw is above 10
constexpr int16_t kBurstFirst = 10, kBurstLast = 15;
constexpr int16_t kRunnerPosition = 16, kFlashPosition = 17;
constexpr int16_t kInside = 3;

constexpr uint16_t kClearTicks = 30, kStartTicks = 9, kBetweenStandoffs = 3;
constexpr uint16_t kShotTicks = 6, kHitTicks = 35, kReloadTicks = 18, kBurstTicks = 15, kWoundTicks = 40;

// Texts.
constexpr int16_t kBoutStart = 15, kGunmanDowned = 11, kQuotaReached = 12, kPlayerHit = 14;
constexpr int16_t kMagazineEmpty = 1, kBoutLost = 24;
constexpr std::array<int16_t, 2> kOutOfAmmunition = {2, 3};
constexpr std::array<int16_t, 3> kDamageFull = {4, 5, 6};

// The corner in which a press opens the system menu (check_corner_click).
constexpr uint16_t kCornerX1 = 600, kCornerX2 = 639, kCornerY1 = 0, kCornerY2 = 60;

// Page 1 keeps the clean range only between its margins: its right margin holds the runner
// frames over x 536-591, y 60-180, a part of the range the system menu covers. That block of the
// clean range is kept in an unused part of page 1 below the range, in two pieces.
struct StashPiece {
    Rect screen;
    int16_t x, y;  // on page 1
};
constexpr std::array<StashPiece, 2> kRunnerBlockStash = {{
    {{536, 60, 591, 159}, 0, 296},
    {{536, 160, 591, 180}, 56, 296},
}};

void stash_runner_block() {
    for (const StashPiece& s : kRunnerBlockStash) copy_rect(0, s.screen, 1, s.x, s.y);
}

void restore_menu_area() {
    copy_rect(1, kSystemMenuArea, 0, kSystemMenuArea.x1, kSystemMenuArea.y1);
    for (const StashPiece& s : kRunnerBlockStash)
        copy_rect(1, moved_to(s.screen, s.x, s.y), 0, s.screen.x1, s.screen.y1);
    // The clean range has every bullet and no gunman: put back what the bout has changed.
    for (int16_t k = 0; k < gs.magazine_shots; ++k) copy_rect(1, kBulletPatch, 0, bullet_x(k), kBulletRowY);
    if (gs.gunman_visible == 1) show_gunman();
}

bool corner_pressed() { return last_press_in(kCornerX1, kCornerX2, kCornerY1, kCornerY2) == kInside; }

}  // namespace

int16_t draw_bout_quota() {
    const int16_t q = draw_random(kQuotaBound);
    return q < kQuotaLow ? static_cast<int16_t>(q + kQuotaRaise) : q;
}

uint32_t begin_appearance() {
    int16_t p = draw_random(kPositions);
    if (p == gs.target_position) p = static_cast<int16_t>(kPositions - gs.target_position);
    if (p < kShootablePlaces) {
        gs.gunman_position = p;
        show_gunman();
    }
    gs.target_position = p;
    const auto window = static_cast<uint32_t>(draw_random(kWindowBound) + 1);
    int16_t limit = draw_random(kFireLimitBound);
    if (limit < kFireLimitLow) limit = static_cast<int16_t>(limit + kFireLimitRaise);
    gs.fire_limit = static_cast<uint32_t>(limit);
    gs.shot_clock = 0;
    start_interval_timer(kTimerInterval, &gs.shot_clock);
    return window;
}

void take_shot() {
    ++gs.shots_fired;
    const bool menu = corner_pressed();
    check_corner_click();
    if (menu) {
        // Mended: the system menu cleared 496,45-639,303, part of the range, and nothing else
        // would draw it again.
        hide_pointer();
        restore_menu_area();
        // The menu stopped the clock; it runs on from where it stood, so that this appearance
        // still ends by a hit, a time-out or the gunman firing.
        start_interval_timer(kTimerInterval, &gs.shot_clock);
    }
    music_gun_s();
    bool inside = false;
    if (gs.gunman_position >= 0 && gs.gunman_position < kShootablePlaces) {
        const Rect& box = find_place(gs.gunman_position)->hit;
        inside = last_press_in(static_cast<uint16_t>(box.x1), static_cast<uint16_t>(box.x2),
                               static_cast<uint16_t>(box.y1), static_cast<uint16_t>(box.y2)) == kInside;
    }
    gs.shot_pending = 1;
    if (inside && gs.gunman_visible == 1) {
        ++gs.gunmen_hit;
        show_entry(show_same_lines, kGunmanDowned);
        hide_gunman();
        wait_ticks(kHitTicks);
        music_hit();
        ++gs.bout_kills;
        gs.hit_this_appearance = 1;
    }
    spend_bullet();
    wait_ticks(kShotTicks);
}

void gunman_fires() {
    ++gs.enemy_shots;
    if (gs.target_position >= kBurstFirst && gs.target_position <= kBurstLast) {
        music_ful_auto();
        wait_ticks(kBurstTicks);
    } else {
        music_gun_s();
    }
    if (draw_random(kHitBound) > kHitAbove) {
        ++gs.player_hits_taken;
        flash_screen();
        show_entry(show_same_lines, kPlayerHit);
        wait_ticks(kWoundTicks);
        music_hit();
        ++gs.damage_count;
        show_damage();
    }
    if (gs.gunman_visible == 1) hide_gunman();
    stop_interval_timer();
    if (gs.damage_count >= kHitsToLose) {
        for (int16_t entry : kDamageFull) show_entry(show_fight_page, entry);
        end_bout();
    }
}

void out_of_ammunition() {
    stop_interval_timer();
    page_prompt();
    for (int16_t entry : kOutOfAmmunition) show_entry(show_fight_page, entry);
    end_bout();
}

void end_bout() {
    show_entry(show_fight_page, kBoutLost);
    gs.bout_over = 1;
}

int16_t run_standoff() {
    uint32_t standoff_time = 0;
    for (;;) {
        const uint32_t window = begin_appearance();
        bool downed = false;
        while (gs.shot_clock <= window) {
            show_pointer();
            if (read_button_press() == 1) take_shot();
            if (gs.bout_kills >= gs.bout_quota) {
                music_vic2();
                show_entry(show_same_page, kQuotaReached);
                stop_interval_timer();
                return 0;
            }
            if (gs.magazine_shots >= kMagazineSize) {
                hide_pointer();
                copy_rect(1, kMagazinePatch, 0, static_cast<int16_t>(112 - kMagazineIconStep * gs.magazines_used),
                          kMagazineIconY);
                ++gs.magazines_used;
                show_entry(show_fight_lines, kMagazineEmpty);
                if (gs.magazines_used >= kMagazines) {
                    out_of_ammunition();
                    return 0;
                }
                music_charge();
                copy_rect(1, kBulletRow, 0, kBulletRow.x1, kBulletRow.y1);
                gs.magazine_shots = 0;
                wait_ticks(kReloadTicks);
            }
            if (standoff_time > gs.fire_limit) {
                gunman_fires();
                return 0;
            }
            text_clear_rect(0, 19, 79, 23);
            if (gs.hit_this_appearance == 1) {
                if (gs.gunman_visible == 1) hide_gunman();
                standoff_time += gs.shot_clock;
                stop_interval_timer();
                gs.hit_this_appearance = 0;
                downed = true;
                break;
            }
        }
        if (downed) continue;
        stop_interval_timer();
        if (gs.gunman_visible == 1) hide_gunman();
        standoff_time += gs.shot_clock;
        if (gs.target_position == kRunnerPosition) run_runner();
        if (gs.target_position == kFlashPosition) run_flash_sequence();
    }
}

void run_bout(int16_t palette_choice) {
    gs.entry_limit_mode = 1;
    set_crosshair_pointer();
    clear_play_area();
    wait_ticks(kClearTicks);
    load_range();
    stash_runner_block();

    gs.damage_count = gs.gunman_visible = gs.magazine_shots = 0;
    gs.bout_kills = gs.hit_this_appearance = gs.magazines_used = 0;
    gs.target_position = 15;
    gs.bout_quota = draw_bout_quota();
    gs.shots_fired = gs.gunmen_hit = gs.enemy_shots = gs.player_hits_taken = 0;
    gs.hit_rate = gs.shots_left = gs.gunmen_missed = 0;

    show_entry(show_same_page, kBoutStart);
    wait_ticks(kStartTicks);

    for (;;) {
        run_standoff();
        wait_ticks(kBetweenStandoffs);
        if (gs.bout_kills >= gs.bout_quota) break;
        if (gs.bout_over == 1) {
            gs.bout_over = 0;
            break;
        }
    }

    set_arrow_pointer();  // also clears crosshair_on
    gs.entry_limit_mode = 0;
    gs.palette_choice = palette_choice;
}

}  // namespace game
