// Detection and both dialects of the button report, show/hide counting, shapes, the poll hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "machine/renderer.h"
#include "screen/library.h"

namespace game {
namespace {

using testing::ScreenMachine;

// Drives the machine's mouse and checks what the library reports, counts and draws. init_mouse
// comes first in each direct use: it finds the driver, settles which dialect of button report
// applies and, in the PC dialect, loads the arrow. After that read_mouse turns button states into
// that dialect's values, and show_pointer and hide_pointer keep pointer_shown in step with the
// driver's counter. The shape tests go as far as rendered pixels, and the last test runs the same
// layer through the start and end of the screen library.
TEST(InitMouse, PcDialectLoadsTheArrow) {
    ScreenMachine t;
    EXPECT_NE(init_mouse(), 0);
    EXPECT_NE(driver_present, 0);
    EXPECT_EQ(mask_dialect, 0);
    EXPECT_EQ(t.state().mouse.pattern, kArrowPointer);
    EXPECT_EQ(t.state().mouse.hot_x, 0);
    EXPECT_EQ(t.state().mouse.hot_y, 0);
}

TEST(InitMouse, MaskDialectIsRecognisedAndLoadsNoShape) {
    ScreenMachine t(pc98::MachineConfig{.mask_dialect = true});
    EXPECT_NE(init_mouse(), 0);
    EXPECT_EQ(mask_dialect, 1);
    EXPECT_EQ(t.state().mouse.pattern, PointerPattern{});
}

TEST(InitMouse, NoDriverMeansZerosEverywhere) {
    ScreenMachine t(pc98::MachineConfig{.mouse = false});
    EXPECT_EQ(init_mouse(), 0);
    EXPECT_EQ(driver_present, 0);
    // The mouse is moved and pressed so that the zeros below come from the missing driver and not
    // from an idle mouse.
    t.machine.mouse_move(100, 100);
    t.machine.mouse_button(0, true);
    // Starting from 9 shows that all four outputs are written even without a driver.
    int16_t x = 9, y = 9, left = 9, right = 9;
    read_mouse(&x, &y, &left, &right);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    show_pointer();
    EXPECT_EQ(pointer_shown, 0);
    EXPECT_EQ(set_pointer_shape(0, 0, kCrosshairPointer), 0);
}

struct DialectCase {
    bool mask;
    bool left_down, right_down;
    int16_t left, right;
};

TEST(ReadMouse, BothDialects) {
    // The mask dialect reports a pressed left button as 1 and a pressed right one as 2; the PC
    // dialect reports -1 for either. A released button is 0 in both.
    const DialectCase kCases[] = {
        {true, true, false, 1, 0},   {true, false, true, 0, 2},  {true, true, true, 1, 2},
        {true, false, false, 0, 0},  {false, true, false, -1, 0}, {false, false, true, 0, -1},
        {false, true, true, -1, -1}, {false, false, false, 0, 0},
    };
    for (const DialectCase& c : kCases) {
        ScreenMachine t(pc98::MachineConfig{.mask_dialect = c.mask});
        init_mouse();
        t.machine.mouse_move(123, 45);
        t.machine.mouse_button(0, c.left_down);
        t.machine.mouse_button(1, c.right_down);
        // 7 is a value neither dialect gives, so an output left unwritten would show.
        int16_t x = 0, y = 0, left = 7, right = 7;
        read_mouse(&x, &y, &left, &right);
        const std::string what = std::string(c.mask ? "mask" : "pc") + " left " + (c.left_down ? "down" : "up") +
                                 " right " + (c.right_down ? "down" : "up");
        EXPECT_EQ(x, 123) << what;
        EXPECT_EQ(y, 45) << what;
        EXPECT_EQ(left, c.left) << what;
        EXPECT_EQ(right, c.right) << what;
        int16_t px = 0, py = 0, pl = 7, pr = 7;
        // A second read with nothing changed: reading does not use up the button state.
        mouse_poll_hook(&px, &py, &pl, &pr);
        EXPECT_EQ(pl, left) << "the poll hook reads the same";
        EXPECT_EQ(pr, right) << "the poll hook reads the same";
    }
}

TEST(ShowHide, TheDriverCounterNeverNests) {
    struct Case { const char* calls; bool shown; };
    // A count of 0 means shown and -1 hidden, with nothing outside that range. In "ssh" the second
    // show leaves the count at 0, so one hide is enough; a nesting counter would go to 1 and still
    // show the pointer after the hide.
    const Case kCases[] = {
        {"s", true}, {"ss", true}, {"ssh", false}, {"h", false}, {"hs", true},
        {"hhs", true}, {"shs", true}, {"sshhs", true}, {"shh", false},
    };
    for (const Case& c : kCases) {
        ScreenMachine t;
        init_mouse();
        for (const char* p = c.calls; *p; ++p) {
            if (*p == 's') show_pointer();
            else hide_pointer();
            EXPECT_GE(t.state().mouse.show_count, -1) << c.calls;
            EXPECT_LE(t.state().mouse.show_count, 0) << c.calls;
        }
        EXPECT_EQ(pointer_shown, c.shown ? 1 : 0) << c.calls;
        EXPECT_EQ(t.state().mouse.show_count == 0, c.shown) << c.calls;
    }
    ScreenMachine t;
    init_mouse();
    show_pointer();
    shutdown_mouse();
    EXPECT_EQ(t.state().mouse.show_count, -1) << "shutdown hides the pointer";
}

// The pixels of the frame drawn white by the pointer, as (x, y) pairs relative to the mouse.
std::vector<std::pair<int, int>> white_pixels(ScreenMachine& t, int mx, int my) {
    t.state().console.cursor_shown = 0;  // the console cursor would light pixels too
    std::vector<uint32_t> frame(pc98::kScreenWidth * pc98::kScreenHeight);
    pc98::render_frame(t.state(), pc98::FrameSpan(frame.data(), frame.size()));
    std::vector<std::pair<int, int>> out;
    // Every pure white pixel counts, whoever drew it, so callers need a screen without white text
    // or graphics. Pixels left of or above the mouse come out negative.
    for (int y = 0; y < pc98::kScreenHeight; ++y)
        for (int x = 0; x < pc98::kScreenWidth; ++x)
            if (frame[static_cast<size_t>(y * pc98::kScreenWidth + x)] == 0xFFFFFFFFu) out.emplace_back(x - mx, y - my);
    return out;
}

TEST(PointerShape, CrosshairIsCentredOnItsHotSpot) {
    ScreenMachine t;
    init_mouse();
    // A nonzero answer means the shape was taken; without a driver the same call gives 0.
    EXPECT_EQ(set_pointer_shape(kCrosshairHotX, kCrosshairHotY, kCrosshairPointer), 9);
    EXPECT_EQ(t.state().mouse.pattern, kCrosshairPointer);
    show_pointer();
    t.machine.mouse_move(320, 200);
    const auto pixels = white_pixels(t, 320, 200);
    ASSERT_FALSE(pixels.empty());
    // The minima start high and the maxima low, so the first pixel replaces them all.
    int min_x = 99, max_x = -99, min_y = 99, max_y = -99;
    for (auto [x, y] : pixels) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    // The cross spans 16 x 16 pixels whose middle lies half a pixel right of and below the spot.
    EXPECT_EQ(min_x, -7);
    EXPECT_EQ(max_x, 8);
    EXPECT_EQ(min_y, -7);
    EXPECT_EQ(max_y, 8);
    // The gap from -1 to 2 has the same middle as the arms: -7 to 8 and -1 to 2 are both centred
    // on one half.
    for (auto [x, y] : pixels) EXPECT_FALSE(x >= -1 && x <= 2 && y >= -1 && y <= 2) << "the centre stays open";
}

TEST(PointerShape, ArrowTipIsAtTheHotSpot) {
    ScreenMachine t;
    init_mouse();
    // No shape is set here; the arrow is the one init_mouse loaded.
    show_pointer();
    t.machine.mouse_move(100, 100);
    const auto pixels = white_pixels(t, 100, 100);
    ASSERT_FALSE(pixels.empty());
    for (auto [x, y] : pixels) {
        EXPECT_GE(x, 1);
        EXPECT_GE(y, 1);
        EXPECT_LE(x, 10);
        EXPECT_LE(y, 15);
    }
    // The bounds above would also hold for a shape lying further in, so the pixel at (1, 1) is
    // asked for by itself.
    EXPECT_NE(std::find(pixels.begin(), pixels.end(), std::pair{1, 1}), pixels.end()) << "the tip";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(ScreenLibrary, StartsTheMouseLayerWhenAskedAndHidesThePointerAtTheEnd) {
    {
        testing::ScreenMachine t;
        screen_library_begin(25, 1);
        EXPECT_NE(driver_present, 0);
        EXPECT_EQ(t.state().mouse.pattern, kArrowPointer);
        show_pointer();
        EXPECT_EQ(t.state().mouse.show_count, 0);
        // Called with the pointer still showing, so the -1 below is the work of the library's
        // shutdown.
        screen_library_end();
        EXPECT_EQ(t.state().mouse.show_count, -1);
        EXPECT_EQ(pointer_shown, 0);
        EXPECT_EQ(t.state().console.cursor_shown, 1) << "the cursor is back for the command line";
    }
    {
        // The new machine resets driver_present, so the 0 below is not left over from the block
        // above.
        testing::ScreenMachine t;
        screen_library_begin(25, 0);
        EXPECT_EQ(driver_present, 0) << "mouse flag 0: the driver is never reset";
        screen_library_end();
    }
}

}  // namespace
}  // namespace game
