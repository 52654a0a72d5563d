// The shooting gallery on a headless machine: the sheet, the places and their hit boxes, the draw
// of positions, shots, reloads and the end of the ammunition, the gunman firing back, the
// animations of positions 16 and 17, and whole bouts played with the mouse.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gallery_fixture.h"
#include "screen/timing.h"

namespace game::testing {
namespace {

struct Point {
    int x, y;
};

Point centre(const Rect& r) { return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}; }

// Where each place's gunman shows his colour on page 0 (inside the drawn sprite).
Point sprite_centre(const GunmanPlace& p) {
    return {p.x + (p.frame.x2 - p.frame.x1) / 2 - 4, p.y + (p.frame.y2 - p.frame.y1) / 2};
}

uint8_t colour_of(int16_t place) {
    switch (place) {
        case 0: case 4: case 20: return kGunmanColours[0];
        case 1: case 5: return kGunmanColours[1];
        case 2: case 6: case 22: return kGunmanColours[2];
        default: return kGunmanColours[3];
    }
}

std::string music() { return gs.current_music ? std::string(gs.current_music) : std::string(); }

using Gallery = GalleryTest;

TEST_F(Gallery, SheetLeavesTheRangeOnBothPagesAndTheFramesOnPageOne) {
    sheet_built();
    // The range is on the screen with all four magazine icons.
    EXPECT_EQ(pixel(0, 300, 120), kRangeColour);
    for (int x : {16, 48, 80, 112}) EXPECT_EQ(pixel(0, x + 10, 280), kIconColour) << "icon at x " << x;
    for (int k = 0; k < 15; ++k) EXPECT_EQ(pixel(0, 144 + 24 * k + 10, 290), kBulletColour) << "bullet " << k;
    // No gunman is left on either page's range.
    for (const GunmanPlace& p : kGunmanPlaces) {
        const Point c = sprite_centre(p);
        EXPECT_EQ(pixel(0, c.x, c.y), kRangeColour) << "place " << p.place;
        EXPECT_EQ(pixel(1, c.x, c.y), kRangeColour) << "place " << p.place;
    }
    // Each place's frame on page 1 holds its gunman, the border letting the range through.
    for (const GunmanPlace& p : kGunmanPlaces) {
        EXPECT_EQ(pixel(1, p.frame.x1 + (p.frame.x2 - p.frame.x1) / 2 - 4, p.frame.y1 + (p.frame.y2 - p.frame.y1) / 2),
                  colour_of(p.place))
            << "frame of place " << p.place;
        EXPECT_EQ(pixel(1, p.frame.x1, p.frame.y1), kRangeColour) << "frame corner of place " << p.place;
    }
    for (int16_t k = 0; k < kRunnerFrames; ++k)
        EXPECT_EQ(pixel(1, runner_sheet_x(k) + 8, runner_sheet_y(k) + 15), kGunmanColours[3]) << "runner " << k;
    EXPECT_EQ(pointer_shown, 1);
}

TEST_F(Gallery, ShowAndHideEveryPlace) {
    sheet_built();
    for (const GunmanPlace& p : kGunmanPlaces) {
        gs.gunman_position = p.place;
        show_gunman();
        const Point c = sprite_centre(p);
        EXPECT_EQ(gs.gunman_visible, 1);
        EXPECT_EQ(pixel(0, c.x, c.y), colour_of(p.place)) << "place " << p.place;
        hide_gunman();
        EXPECT_EQ(gs.gunman_visible, 0);
        EXPECT_EQ(pixel(0, c.x, c.y), kRangeColour) << "place " << p.place;
    }
    // A position that shows nobody copies nothing.
    gs.gunman_position = 12;
    show_gunman();
    EXPECT_EQ(gs.gunman_visible, 1);
    for (const GunmanPlace& p : kGunmanPlaces) EXPECT_EQ(pixel(0, sprite_centre(p).x, sprite_centre(p).y), kRangeColour);
}

TEST_F(Gallery, HitBoxesLieInsideTheirSprites) {
    for (int16_t place = 0; place < kShootablePlaces; ++place) {
        const GunmanPlace& p = *find_place(place);
        EXPECT_LT(p.hit.x1 + 1, p.hit.x2) << "place " << place << " has an empty box";
        EXPECT_GE(p.hit.x1, p.x);
        EXPECT_LE(p.hit.x2, p.x + p.frame.x2 - p.frame.x1);
        EXPECT_GE(p.hit.y1, p.y);
        EXPECT_LE(p.hit.y2, p.y + p.frame.y2 - p.frame.y1);
    }
}

TEST_F(Gallery, ARepeatedPositionIsMirrored) {
    sheet_built();
    struct Case { int16_t drawn, last, want; };
    constexpr Case kCases[] = {{8, 8, 9}, {12, 12, 5}, {3, 3, 14}, {0, 0, 17}, {5, 15, 5}, {9, 8, 9}};
    for (const Case& c : kCases) {
        fill_table(c.drawn);
        gs.target_position = c.last;
        gs.gunman_position = 0;
        gs.gunman_visible = 0;
        begin_appearance();
        stop_interval_timer();
        EXPECT_EQ(gs.target_position, c.want) << c.drawn << " after " << c.last;
        EXPECT_EQ(gs.gunman_visible, c.want < 8 ? 1 : 0);
        if (c.want < 8) {
            EXPECT_EQ(gs.gunman_position, c.want);
            hide_gunman();
        } else {
            EXPECT_EQ(gs.gunman_position, 0) << "a place that shows nobody leaves the last gunman's place";
        }
    }
    // A repeat of 17 gives 0: the draw's bound is 17, so 17 itself can be drawn.
    fill_table(17);
    gs.target_position = 17;
    begin_appearance();
    stop_interval_timer();
    EXPECT_EQ(gs.target_position, 0);
}

TEST_F(Gallery, WindowAndFireLimitRanges) {
    struct Case { int16_t drawn; uint32_t window, fire_limit; };
    constexpr Case kCases[] = {{0, 1, 15}, {7, 8, 22}, {8, 9, 8}, {12, 13, 12}};
    sheet_built();
    for (const Case& c : kCases) {
        fill_table(c.drawn);
        gs.target_position = 15;
        EXPECT_EQ(begin_appearance(), c.window) << c.drawn;
        EXPECT_EQ(gs.fire_limit, c.fire_limit) << c.drawn;
        EXPECT_EQ(gs.shot_clock, 0u);
        // The clock runs: a tick every 100 ms.
        t_.retraces(57);
        EXPECT_GE(gs.shot_clock, 9u);
        EXPECT_LE(gs.shot_clock, 11u);
        stop_interval_timer();
        const uint32_t stopped = gs.shot_clock;
        t_.retraces(30);
        EXPECT_EQ(gs.shot_clock, stopped);
        if (gs.gunman_visible) hide_gunman();
    }
}

TEST_F(Gallery, BoutQuotaIsThreeToTen) {
    struct Case { int16_t drawn, want; };
    constexpr Case kCases[] = {{0, 3}, {2, 5}, {4, 7}, {5, 5}, {9, 9}, {10, 10}};
    for (const Case& c : kCases) {
        fill_table(c.drawn);
        EXPECT_EQ(draw_bout_quota(), c.want) << c.drawn;
    }
    fill_random_table();
    std::set<int16_t> seen;
    for (int i = 0; i < 600; ++i) {
        const int16_t q = draw_bout_quota();
        ASSERT_GE(q, 3);
        ASSERT_LE(q, 10);
        seen.insert(q);
        if (i % 7 == 0) t_.retraces(57);  // other seconds, other table indices
    }
    EXPECT_GT(seen.size(), 3u);
}

// A shot as a poll reports it: the press at x,y.
void shoot_at(int x, int y) {
    gs.last_press_x = static_cast<uint16_t>(x);
    gs.last_press_y = static_cast<uint16_t>(y);
    take_shot();
}

TEST_F(Gallery, HitBoxesExcludeTheirBounds) {
    sheet_built();
    for (int16_t place = 0; place < kShootablePlaces; ++place) {
        const Rect box = find_place(place)->hit;
        const Point c = centre(box);
        struct Press { int x, y; bool hits; };
        const Press presses[] = {
            {box.x1, c.y, false}, {box.x2, c.y, false}, {c.x, box.y1, false}, {c.x, box.y2, false},
            {box.x1 + 1, box.y1 + 1, true}, {box.x2 - 1, box.y2 - 1, true},
        };
        for (const Press& press : presses) {
            gs.gunman_position = place;
            show_gunman();
            const int16_t kills = gs.bout_kills;
            shoot_at(press.x, press.y);
            EXPECT_EQ(gs.bout_kills - kills, press.hits ? 1 : 0) << "place " << place << " at " << press.x << "," << press.y;
            EXPECT_EQ(gs.gunman_visible, press.hits ? 0 : 1);
            if (gs.gunman_visible) hide_gunman();
            gs.magazine_shots = 0;
        }
    }
}

TEST_F(Gallery, AShotWithNoGunmanVisibleCostsABulletAndDownsNobody) {
    sheet_built();
    gs.gunman_position = 3;
    show_gunman();
    hide_gunman();  // the last gunman was at place 3 and is gone
    const Point c = centre(find_place(3)->hit);
    shoot_at(c.x, c.y);
    EXPECT_EQ(gs.shots_fired, 1);
    EXPECT_EQ(gs.gunmen_hit, 0);
    EXPECT_EQ(gs.bout_kills, 0);
    EXPECT_EQ(gs.hit_this_appearance, 0);
    EXPECT_EQ(gs.magazine_shots, 1);
    EXPECT_EQ(gs.shot_pending, 0);
    EXPECT_EQ(pixel(0, 480 + 10, 290), 0) << "the first bullet goes from the right";
    EXPECT_EQ(pixel(0, 456 + 10, 290), kBulletColour);
    EXPECT_EQ(music(), "gun_s.o");

    // The same press with the gunman there downs him.
    show_gunman();
    shoot_at(c.x, c.y);
    EXPECT_EQ(gs.shots_fired, 2);
    EXPECT_EQ(gs.gunmen_hit, 1);
    EXPECT_EQ(gs.bout_kills, 1);
    EXPECT_EQ(gs.hit_this_appearance, 1);
    EXPECT_EQ(gs.gunman_visible, 0);
    EXPECT_EQ(music(), "hit.o") << "the hit's sound follows the shot's";
    EXPECT_EQ(pixel(0, 456 + 10, 290), 0);
}

// A standoff in which the first poll finds one press at an empty spot of the range. Position 9
// then 8 (mirrored): nobody shows, and the standoff goes on until a gunman fires.
void one_press_standoff(GalleryTest& t) {
    t.fill_table(9);
    gs.target_position = 15;
    gs.bout_quota = 10;
    t.click(150, 100);
    run_standoff();
}

TEST_F(Gallery, TheFifteenthShotReloadsInTheSamePoll) {
    sheet_built();
    for (int k = 0; k < 14; ++k) {
        gs.shot_pending = 1;
        spend_bullet();
    }
    ASSERT_EQ(gs.magazine_shots, 14);
    EXPECT_EQ(pixel(0, 168 + 10, 290), 0);
    one_press_standoff(*this);
    EXPECT_EQ(gs.shots_fired, 1);
    EXPECT_EQ(gs.magazines_used, 1);
    EXPECT_EQ(gs.magazine_shots, 0) << "reloaded without waiting for another shot";
    EXPECT_EQ(gs.bout_over, 0);
    EXPECT_EQ(gs.enemy_shots, 1) << "the standoff ended by the gunman firing";
    for (int k = 0; k < 15; ++k) EXPECT_EQ(pixel(0, 144 + 24 * k + 10, 290), kBulletColour) << "bullet " << k;
    EXPECT_EQ(pixel(0, 112 + 10, 280), 0) << "the first emptied magazine's icon is the right one";
    for (int x : {16, 48, 80}) EXPECT_EQ(pixel(0, x + 10, 280), kIconColour);
}

TEST_F(Gallery, TheFourthEmptiedMagazineEndsTheBout) {
    sheet_built();
    gs.magazines_used = 3;
    gs.magazine_shots = 14;
    const uint64_t start = t_.machine.retraces();
    one_press_standoff(*this);
    EXPECT_EQ(gs.magazines_used, 4);
    EXPECT_EQ(gs.bout_over, 1);
    EXPECT_EQ(gs.enemy_shots, 0) << "the bout ended at once, before any gunman fired";
    EXPECT_EQ(pixel(0, 16 + 10, 280), 0) << "the last icon, left of the range picture, is erased";
    // The page prompt, fight.tx 2 and 3, then 24.
    EXPECT_EQ(prompts, 4);
    EXPECT_LT(t_.machine.retraces() - start, 400u);
}

TEST_F(Gallery, HiddenPlacesTenToFifteenFireBursts) {
    sheet_built();
    fill_table(0);  // the player is never hit
    for (int16_t position = 8; position <= 17; ++position) {
        gs.target_position = position;
        const uint64_t start = t_.machine.retraces();
        const int16_t shots = gs.enemy_shots;
        gunman_fires();
        const bool burst = position >= 10 && position <= 15;
        EXPECT_EQ(music(), burst ? "ful_auto.o" : "gun_s.o") << "position " << position;
        EXPECT_EQ(t_.machine.retraces() - start >= 15, burst) << "position " << position;
        EXPECT_EQ(gs.enemy_shots, shots + 1);
        EXPECT_EQ(gs.player_hits_taken, 0);
    }
}

TEST_F(Gallery, AHitFillsTheNextDamageBlockAndTheFourteenthEndsTheBout) {
    sheet_built();
    fill_table(11);  // above 10: every shot hits
    gs.target_position = 3;
    gs.gunman_position = 3;
    show_gunman();
    gunman_fires();
    EXPECT_EQ(gs.player_hits_taken, 1);
    EXPECT_EQ(gs.damage_count, 1);
    EXPECT_EQ(gs.gunman_visible, 0);
    EXPECT_EQ(music(), "hit.o");
    EXPECT_EQ(gs.palette_choice, 0) << "the flash puts the palette back";
    for (int x : {145, 169}) EXPECT_EQ(pixel(0, x, 275), kDamageColour) << x;
    for (int x : {144, 170}) EXPECT_NE(pixel(0, x, 275), kDamageColour) << x;
    for (int hit = 2; hit <= 13; ++hit) gunman_fires();
    EXPECT_EQ(gs.bout_over, 0);
    EXPECT_EQ(prompts, 0);
    gunman_fires();
    EXPECT_EQ(gs.damage_count, 14);
    EXPECT_EQ(gs.bout_over, 1);
    EXPECT_EQ(prompts, 4) << "fight.tx 4, 5, 6 and 24";
    EXPECT_EQ(pixel(0, 145 + 25 * 13 + 24, 275), kDamageColour) << "the bar ends at x 494";
}

// What a standoff showed: the runner on page 0, the flash sequence's places.
struct Animations {
    bool runner = false;
    std::set<int16_t> flash_places;

    // Called at each retrace.
    void look(GalleryTest& t) {
        // The runner's first and last frames: no gunman of the flash sequence stands there.
        for (const int16_t k : {int16_t{0}, int16_t{kRunnerFrames - 1}})
            if (t.pixel(0, runner_x(k) + 8, kRunnerY + 15) == kGunmanColours[3]) runner = true;
        if (gs.gunman_visible && gs.gunman_position >= 20) flash_places.insert(gs.gunman_position);
    }
};

TEST_F(Gallery, PositionsSixteenAndSeventeenAnimateOnTimeOut) {
    sheet_built();
    for (const int16_t position : {int16_t{16}, int16_t{17}}) {
        Animations seen;
        each_retrace = [this, &seen](Machine&) { seen.look(*this); };
        fill_table(position);
        gs.target_position = 0;
        gs.bout_quota = 10;
        run_standoff();
        each_retrace = nullptr;
        EXPECT_EQ(seen.runner, position == 16) << position;
        EXPECT_EQ(seen.flash_places == (std::set<int16_t>{20, 22, 23}), position == 17) << position;
        for (const GunmanPlace& p : kGunmanPlaces)
            EXPECT_EQ(pixel(0, sprite_centre(p).x, sprite_centre(p).y), kRangeColour) << "place " << p.place;
    }
}

TEST_F(Gallery, PositionsSixteenAndSeventeenDoNotAnimateWhenTheStandoffEndsOtherwise) {
    sheet_built();
    for (const int16_t position : {int16_t{16}, int16_t{17}}) {
        // The quota already reached: the first poll ends the standoff.
        Animations seen;
        each_retrace = [this, &seen](Machine&) { seen.look(*this); };
        fill_table(position);
        gs.target_position = 0;
        gs.bout_kills = 0;
        gs.bout_quota = 0;
        run_standoff();
        EXPECT_EQ(gs.target_position, position);
        // The ammunition running out.
        fill_table(position);
        gs.target_position = 0;
        gs.bout_quota = 10;
        gs.magazines_used = 3;
        gs.magazine_shots = 14;
        click(150, 100);
        run_standoff();
        EXPECT_EQ(gs.bout_over, 1);
        gs.bout_over = 0;
        gs.magazines_used = gs.magazine_shots = 0;
        each_retrace = nullptr;
        EXPECT_FALSE(seen.runner) << position;
        EXPECT_TRUE(seen.flash_places.empty()) << position;
    }
}

// A player who aims at the gunman the game shows, a few retraces after he appears.
struct Marksman {
    int delay = 0;
    int shots = 0;
    void operator()(GalleryTest& t) {
        if (gs.gunman_visible != 1 || gs.gunman_position >= kShootablePlaces) {
            delay = 3;
            return;
        }
        if (--delay > 0) return;
        const Point c = centre(find_place(gs.gunman_position)->hit);
        t.click(c.x, c.y);
        ++shots;
        delay = 16;  // the driver holds a press for 8 retraces and the gallery polls every 6
    }
};

TEST_F(Gallery, AMarksmanWinsABout) {
    sheet_built();
    Marksman marksman;
    each_retrace = [this, &marksman](Machine&) { marksman(*this); };
    run_bout(-1);
    each_retrace = nullptr;
    EXPECT_GE(gs.bout_quota, 3);
    EXPECT_EQ(gs.bout_kills, gs.bout_quota);
    EXPECT_EQ(gs.gunmen_hit, gs.bout_kills);
    // A click is never two shots; one that falls into a wait of the gallery is not read.
    EXPECT_LE(gs.shots_fired, marksman.shots);
    EXPECT_LT(gs.damage_count, 14);
    EXPECT_EQ(gs.bout_over, 0);
    EXPECT_EQ(gs.crosshair_on, 0);
    EXPECT_EQ(gs.entry_limit_mode, 0);
    EXPECT_EQ(gs.palette_choice, -1) << "the caller's palette choice is put back";
    EXPECT_EQ(music(), "vic2.o");
    EXPECT_EQ(t_.machine.state().mouse.hot_x, 0) << "the arrow is back";
    EXPECT_EQ(gs.magazine_shots, gs.shots_fired - 15 * gs.magazines_used);
}

TEST_F(Gallery, TheSystemMenuDuringABoutRestoresTheRangeAndPlayGoesOn) {
    sheet_built();
    Marksman marksman;
    enum class Stage { Waiting, Clicked, InMenu, Closed } stage = Stage::Waiting;
    std::vector<uint8_t> before;  // page 0 of the menu's area, as the bout began
    int mismatches = -1;
    uint32_t clock_at_close = 0;
    bool clock_ran_on = false;
    int menu_retraces = 0;
    int spent_at_close = 0;
    const auto area = [this] {
        std::vector<uint8_t> v;
        for (int y = kSystemMenuArea.y1; y <= kSystemMenuArea.y2; ++y)
            for (int x = kSystemMenuArea.x1; x <= kSystemMenuArea.x2; ++x) v.push_back(pixel(0, x, y));
        return v;
    };
    each_retrace = [&](Machine&) {
        switch (stage) {
            case Stage::Waiting:
                if (before.empty() && gs.bout_quota > 0) before = area();
                // After two shots, while nobody is on the range, open the menu from the corner.
                if (gs.magazine_shots < 2) {
                    marksman(*this);
                } else if (gs.shot_clock > 0 && gs.gunman_visible == 0) {
                    click(620, 30);
                    stage = Stage::Clicked;
                }
                return;
            case Stage::Clicked:
                // Let the corner's press end before the next click.
                if (text_shown("戻る") && ++menu_retraces > 20) {
                    stage = Stage::InMenu;
                    click(580, 207);
                }
                return;
            case Stage::InMenu:
                if (!text_shown("戻る")) {
                    stage = Stage::Closed;
                    clock_at_close = gs.shot_clock;
                    spent_at_close = gs.magazine_shots;
                    const std::vector<uint8_t> after = area();
                    mismatches = 0;
                    const GunmanPlace* shown = gs.gunman_visible ? find_place(gs.gunman_position) : nullptr;
                    for (size_t i = 0; i < after.size(); ++i) {
                        const int x = kSystemMenuArea.x1 + static_cast<int>(i) % (kSystemMenuArea.x2 - kSystemMenuArea.x1 + 1);
                        const int y = kSystemMenuArea.y1 + static_cast<int>(i) / (kSystemMenuArea.x2 - kSystemMenuArea.x1 + 1);
                        if (y >= kBulletRowY && y <= kBulletRowY + 7) continue;  // the corner shot spent a bullet
                        if (shown && x >= shown->x - 8 && x <= shown->x + 56 && y >= shown->y && y <= shown->y + 83) continue;
                        if (after[i] != before[i]) ++mismatches;
                    }
                    // The bullets spent before the menu, and the corner's, stay spent.
                    for (int k = 0; k < 15; ++k)
                        if (pixel(0, (20 - k) * 24 + 18, kBulletRowY + 2) != (k < gs.magazine_shots ? 0 : kBulletColour))
                            ++mismatches;
                }
                return;
            case Stage::Closed:
                if (gs.shot_clock > clock_at_close) clock_ran_on = true;
                marksman(*this);
                return;
        }
    };
    run_bout(0);
    each_retrace = nullptr;
    ASSERT_EQ(stage, Stage::Closed) << "the menu opened and closed";
    EXPECT_EQ(mismatches, 0) << "pixels of the range left wrong after the menu";
    EXPECT_TRUE(clock_ran_on) << "the appearance's clock runs again after the menu";
    EXPECT_EQ(gs.bout_kills, gs.bout_quota) << "play went on to a won bout";
    // The corner click was a shot too.
    EXPECT_GE(spent_at_close, 3);
    EXPECT_LE(gs.shots_fired, marksman.shots + 1);
    EXPECT_GT(gs.shots_fired, gs.gunmen_hit);
    EXPECT_EQ(t_.machine.state().mouse.hot_x, 0);
}

}  // namespace
}  // namespace game::testing
