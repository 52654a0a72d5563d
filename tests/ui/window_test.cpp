// The window loop, click regions and input codes, driven with real key and mouse input.
#include <string>
#include <vector>

#include "screen/graphics.h"
#include "shell/windows.h"
#include "ui/decoration.h"
#include "ui/input.h"
#include "ui/items.h"
#include "ui_fixture.h"

namespace game {
namespace {

using testing::UiTest;

// Handlers are plain functions; what they saw goes into this record, reset by each test.
class WindowTest;

struct Seen {
    WindowTest* fixture = nullptr;
    std::vector<uint64_t> a, b;  // retraces at which handler a / b ran
    Window* nested = nullptr;
    // Kept because run_window returns with gs.current_window still on the nested window.
    Window* outer = nullptr;
    bool deaf_left = false;
    uint16_t queue_after_right = 0;
    uint8_t pushed = 0;
    bool restore = true;
};
Seen seen;

uint64_t retrace_now() { return pc98::machine().retraces(); }
void handler_a() { seen.a.push_back(retrace_now()); }
void handler_b() { seen.b.push_back(retrace_now()); }
void handler_sets_result() { gs.current_window->result = 0x123; }
// Closes on the fifth call, which bounds a repeating region: the window ends while the button is
// still held.
void handler_closes_after_five() {
    seen.a.push_back(retrace_now());
    if (seen.a.size() == 5) close_window();
}

constexpr char kEsc[] = "\x1b";

// The mode shares the first field with x1, so x1 must stay below the mode's bits or the two would
// run together.
Hotspot spot(int x1, int y1, int x2, int y2, Handler h, uint16_t mode = kClickOnce, const char* keys = nullptr) {
    return Hotspot{static_cast<uint16_t>(x1 | mode), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                   static_cast<int16_t>(y2), keys, h};
}

// The window keeps a pointer to the caller's array, which must outlive it. With null exit_keys and
// a cancel of 0, a test needs a region or handler that closes the window.
Window make_window(const Hotspot* spots, int count, const char* exit_keys = kEsc, uint16_t cancel = kKeyEsc) {
    Window w{};
    w.width = 80;
    w.height = 25;
    w.exit_keys = exit_keys;
    w.cancel_key = cancel;
    w.hotspots = spots;
    w.hotspot_count = static_cast<int16_t>(count);
    return w;
}

// release is made public for nested_then_probe, a free function that reaches the fixture through
// seen.fixture.
class WindowTest : public UiTest {
public:
    using UiTest::release;

protected:
    void SetUp() override {
        UiTest::SetUp();
        seen = Seen{};
        seen.fixture = this;
    }
};

// The clicks at 5 and 30 run handler_a and leave the result at 0, so the loop goes on; the one at
// 60 stores 0x123 and ends it. The window stays current but is no longer active.
TEST_F(WindowTest, AHandlerThatSetsTheResultEndsTheWindowAfterThatPass) {
    const Hotspot spots[] = {spot(10, 10, 50, 50, handler_a), spot(100, 10, 150, 50, handler_sets_result)};
    Window w = make_window(spots, 2);
    click(5, 20, 20);   // stays open
    click(30, 20, 20);  // again
    click(60, 120, 20);
    EXPECT_EQ(run_window(0, 0, kOpenGame, &w), 0x123);
    EXPECT_EQ(seen.a.size(), 2u);
    EXPECT_EQ(seen.b.size(), 0u);
    EXPECT_EQ(gs.window_active, 0);
    EXPECT_EQ(gs.current_window, &w);

    // The same descriptor starts again with result 0.
    seen = Seen{};
    events.clear();
    click(5, 120, 20);
    EXPECT_EQ(run_window(0, 0, kOpenGame, &w), 0x123);
    EXPECT_TRUE(seen.a.empty());
}

// exit_keys is a set of single characters, here q and ESC; the code is 0x500 with the character in
// the low byte, 0x571 for q. The other keys are taken off the queue, not left for the next reader.
TEST_F(WindowTest, KeysThatMeanNothingAreDroppedAndAnExitKeyEndsWithItsCode) {
    const Hotspot spots[] = {spot(10, 10, 50, 50, handler_a)};
    Window w = make_window(spots, 1, "q\x1b");
    type(5, "abc\r 1");
    type(20, "q");
    EXPECT_EQ(run_window(0, 0, kOpenGame, &w), 0x500 | 'q');
    EXPECT_EQ(key_queue_count, 0);
    EXPECT_TRUE(seen.a.empty());
}

// key_to_code is called without the loop, so current_window and window_active are set by hand. It
// stores the result of an exit key itself, and the last check shows that it needs an active
// window.
TEST_F(WindowTest, TheSpecialKeyAndTheKeyBarCodeAreReportedButDoNotEndTheWindow) {
    const uint16_t special = 'x';
    Window w = make_window(nullptr, 0);
    w.special_key = &special;
    gs.current_window = &w;
    gs.window_active = 1;
    EXPECT_EQ(key_to_code('x'), kCodeSpecialKey);
    EXPECT_EQ(key_to_code(kKeyBarHandler), kCodeKeyBar);
    EXPECT_EQ(key_to_code('y'), 0);
    EXPECT_EQ(key_to_code(kKeyEsc), kCodeExitKey);
    EXPECT_EQ(w.result, 0x51B);
    gs.window_active = 0;
    EXPECT_EQ(key_to_code(kKeyEsc), 0) << "an inactive window has no keys";
}

struct EdgeCase {
    int x, y;
    bool hit;
};

// The region repeats, so a hit is reported while the button is still down. The cases are the four
// corners, the middle and a point one pixel outside each side.
TEST_F(WindowTest, RectanglesIncludeTheirRightAndBottomEdges) {
    const Hotspot spots[] = {spot(100, 60, 200, 90, handler_a, kClickRepeat)};
    Window w = make_window(spots, 1);
    gs.current_window = &w;
    gs.window_active = 1;
    const EdgeCase kCases[] = {
        {100, 60, true}, {200, 90, true}, {200, 60, true}, {100, 90, true}, {150, 75, true},
        {201, 75, false}, {150, 91, false}, {99, 75, false}, {150, 59, false},
    };
    for (const EdgeCase& c : kCases) {
        m.mouse_move(c.x, c.y);
        m.mouse_button(0, true);
        release(2);  // a miss waits for the release
        gs.pending_handler = nullptr;
        const InputCode code = poll_mouse_click(nullptr);
        // Lets the release fire after a hit too; the next case must start with the button up.
        t.retraces(10);
        EXPECT_EQ(code == kCodeHandler, c.hit) << c.x << "," << c.y;
        // The clicked cell is recorded for misses as well: 201,75 gives column 25 and row 4.
        EXPECT_EQ(gs.click_column, c.x / 8);
        EXPECT_EQ(gs.click_row, c.y / 16);
    }
}

// The clicks at y 223 and 224 lie in both regions and go to handler_a, which is listed first; 225
// is below its edge at 224 and reaches handler_b. Reordering the table would change that.
TEST_F(WindowTest, TheFirstOfTwoOverlappingRegionsWins) {
    // Like the main menu's rows of buttons, which share rows 222-224.
    const Hotspot spots[] = {spot(136, 120, 268, 224, handler_a), spot(137, 223, 264, 332, handler_b),
                             spot(0, 0, 10, 10, handler_sets_result)};
    Window w = make_window(spots, 3);
    click(5, 200, 223);
    click(30, 200, 224);
    click(55, 200, 225);
    click(80, 5, 5);
    run_window(0, 0, kOpenGame, &w);
    EXPECT_EQ(seen.a.size(), 2u);
    EXPECT_EQ(seen.b.size(), 1u);
}

TEST_F(WindowTest, AHeldButtonActsOnlyOnReleaseInModeOnce) {
    const Hotspot spots[] = {spot(10, 10, 50, 50, handler_a), spot(100, 10, 150, 50, handler_sets_result)};
    Window w = make_window(spots, 2);
    const uint64_t start = now();
    press(5, 20, 20);
    release(60);
    click(80, 120, 20);
    run_window(0, 0, kOpenGame, &w);
    ASSERT_EQ(seen.a.size(), 1u) << "one action per click however long it is held";
    EXPECT_GE(seen.a[0], start + 60);
}

TEST_F(WindowTest, RepeatModesActWhileTheButtonIsHeld) {
    struct Case {
        uint16_t mode;
        uint64_t min_gap, max_gap;
    };
    for (const Case c : {Case{kClickRepeatDelay, 3, 4}, Case{kClickRepeat, 0, 1}}) {
        seen = Seen{};
        const Hotspot spots[] = {spot(10, 10, 50, 50, handler_closes_after_five, c.mode)};
        Window w = make_window(spots, 1);
        // Five calls leave four gaps, at most 16 retraces with the delay, so all of them fall well
        // before the release at 100.
        press(5, 20, 20);
        release(100);
        EXPECT_EQ(run_window(0, 0, kOpenGame, &w), kResultClosed);
        ASSERT_EQ(seen.a.size(), 5u);
        for (size_t i = 1; i < seen.a.size(); ++i) {
            EXPECT_GE(seen.a[i] - seen.a[i - 1], c.min_gap) << c.mode;
            EXPECT_LE(seen.a[i] - seen.a[i - 1], c.max_gap) << c.mode;
        }
        // Runs past the release scheduled at 100, so that the next mode starts with the button up.
        t.retraces(110);
        // close_window leaves the request set after the run; the next window must start without
        // it.
        gs.close_requested = 0;
    }
}

// The first key read ends the window and the rest stay queued. Read backwards, a would still end
// it, but the queue would then be empty, so the count is what proves the order.
TEST_F(WindowTest, ARegionKeyStringIsReadBackInOrder) {
    const Hotspot spots[] = {spot(10, 10, 50, 50, nullptr, kClickOnce, "ab\x1b")};
    Window w = make_window(spots, 1, "a");
    click(5, 20, 20);
    EXPECT_EQ(run_window(0, 0, kOpenGame, &w), 0x500 | 'a') << "'a' comes first";
    EXPECT_EQ(key_queue_count, 2) << "b and ESC are still queued";
}

TEST_F(WindowTest, ARightClickPushesTheCancelKeyOrNothing) {
    // The main menu has no cancel key: the click is swallowed.
    gs.current_window = &main_menu_window;
    gs.window_active = 1;
    m.mouse_move(300, 300);
    m.mouse_button(1, true);
    // Scheduled before the poll: while the call waits for the button, the retrace hook is what
    // lets it go.
    at(20, [this] { m.mouse_button(1, false); });
    EXPECT_EQ(poll_mouse_click(nullptr), 0);
    EXPECT_EQ(key_queue_count, 0);
    t.retraces(10);

    // The system menu's is ESC, one of its exit keys.
    click(5, 300, 300, 1);
    EXPECT_EQ(run_window(0, 0, kOpenGame, &system_menu_window), 0x51B);
    EXPECT_EQ(key_queue_count, 0);
}

// run_window ends with the nested window current and window_active at 0. Restoring current_window
// alone leaves the outer window deaf, and this state is probed with a left and a right press
// before reactivate_window ends it.
void nested_then_probe() {
    seen.outer = gs.current_window;
    run_window(0, 0, kOpenGame, seen.nested);
    // Not yet reactivated: the outer window is deaf, and a right click pushes ESC.
    gs.current_window = seen.outer;
    pc98::Machine& m = pc98::machine();
    m.mouse_move(20, 20);
    m.mouse_button(0, true);
    seen.fixture->release(20);
    gs.pending_handler = nullptr;
    seen.deaf_left = poll_mouse_click(nullptr) == 0 && gs.pending_handler == nullptr;
    m.mouse_button(1, true);
    seen.fixture->release(20, 1);
    poll_mouse_click(nullptr);
    seen.queue_after_right = key_queue_count;
    seen.pushed = key_queue_count ? key_queue[key_queue_count - 1] : 0;
    // Without this the outer window would ignore the queued ESC and run until the Timeout.
    reactivate_window();
}

TEST_F(WindowTest, ANestedWindowLeavesTheOuterOneDeafUntilReactivated) {
    const Hotspot inner_spots[] = {spot(300, 300, 350, 350, close_window)};
    Window inner = make_window(inner_spots, 1, nullptr, 0);
    seen.nested = &inner;
    const Hotspot spots[] = {spot(10, 10, 50, 50, handler_a), spot(100, 10, 150, 50, nested_then_probe)};
    Window outer = make_window(spots, 2, kEsc, 0);  // no cancel key: the ESC comes from the nesting
    click(5, 120, 20);
    click(30, 310, 310);  // closes the nested window
    // The result is the ESC code and not kResultClosed, so the nested window's close request did
    // not carry over to the outer one.
    EXPECT_EQ(run_window(0, 0, kOpenGame, &outer), 0x51B) << "reactivated, the outer window reads the ESC";
    EXPECT_TRUE(seen.deaf_left);
    EXPECT_TRUE(seen.a.empty());
    EXPECT_EQ(seen.queue_after_right, 1);
    EXPECT_EQ(seen.pushed, 0x1B);
}

void nested_without_restore() {
    run_window(0, 0, kOpenGame, seen.nested);
    close_window();  // as the casino scenes do: current_window is still the nested one
}

// The outer window must end although current_window points at the nested one. The request is kept
// in gs.close_requested, which belongs to no window and is still 1 after the run.
TEST_F(WindowTest, CloseWindowAfterANestedRunWithoutRestoreStillEndsTheOuterWindow) {
    const Hotspot inner_spots[] = {spot(300, 300, 350, 350, close_window)};
    Window inner = make_window(inner_spots, 1, nullptr, 0);
    seen.nested = &inner;
    const Hotspot spots[] = {spot(100, 10, 150, 50, nested_without_restore)};
    Window outer = make_window(spots, 1, nullptr, 0);
    click(5, 120, 20);
    click(30, 310, 310);
    EXPECT_EQ(run_window(0, 0, kOpenGame, &outer), kResultClosed);
    EXPECT_EQ(gs.close_requested, 1);
}

TEST_F(WindowTest, FlagsDrawTheDecorationAndSelectTheFirstItemOnlyWhenAsked) {
    // The entry with a null text ends the list.
    static constexpr TextLabel kLabels[] = {{3, 1, 7, "Hi"}, {0, 0, 0, nullptr}};
    const Decoration d{25, 16, 4096, nullptr, {}, {}, {}, {}, kLabels, {}};
    Window w = make_window(nullptr, 0);
    w.decoration = &d;
    w.selected = 4;
    type(5, "\x1b");
    run_window(10, 5, kOpenDecoration, &w);
    // Read after the window has closed: without kOpenSave the decoration stays on the screen.
    EXPECT_EQ(row_text(6), "             Hi") << "labels at the window's cell (10, 5) + (3, 1)";
    EXPECT_EQ(w.selected, 4) << "without flag 1 the focus is kept";
    EXPECT_EQ(w.x, 10);
    EXPECT_EQ(w.y, 5);
    type(5, "\x1b");
    run_window(0, 0, kOpenSelectFirst, &w);
    EXPECT_EQ(w.selected, 0);
}

TEST_F(WindowTest, ClearingTheWindowAndSavingUnderItPutsTheScreenBack) {
    graphics_view(0, 0, 639, 399, 5, 255);
    graphics_clear();
    graphics_view(0, 0, 639, 399, 255, 255);
    text_puts_at(20, 10, "under");
    Window w = make_window(nullptr, 0);
    w.width = 10;
    w.height = 3;
    // Cells 18-27 of rows 9-11: pixels 144-223 x 144-191; column 17 and 28 are saved too.
    std::string row_while_open;
    int inside_while_open = -1, outside_while_open = -1;
    // Samples at retrace 3, before the ESC at 5. Pixel 180,160 is column 22 of row 10, inside the
    // window and under the word; 300,160 is column 37, outside it.
    at(3, [&] {
        row_while_open = row_text(10);
        inside_while_open = pixel(180, 160);
        outside_while_open = pixel(300, 160);
    });
    type(5, "\x1b");
    run_window(18, 9, kOpenSave | kOpenClearWindow, &w);
    EXPECT_EQ(row_while_open, "") << "the window's cells are cleared";
    EXPECT_EQ(inside_while_open, 0) << "and its frame filled with colour 0";
    EXPECT_EQ(outside_while_open, 5);
    EXPECT_EQ(pixel(180, 160), 5) << "the saved graphics are back";
    EXPECT_EQ(row_text(10), "                    under") << "and so are the saved cells";
}

// With no item to focus, the click on the region still ends the window. One enabled item is enough
// to turn the answer of all_items_disabled to 0.
TEST_F(WindowTest, AWindowWhoseItemsAreAllDisabledWaitsLikeOneWithout) {
    MenuItem items[] = {{0, 5, make_place(1), make_shape(1, 5, ItemKind::Text), kItemDisabled},
                        {0, 5, make_place(1), make_shape(2, 5, ItemKind::Text), kItemDisabled}};
    char data[8] = "abc";
    const Hotspot spots[] = {spot(10, 10, 50, 50, handler_sets_result)};
    Window w = make_window(spots, 1);
    w.items = items;
    w.item_count = 2;
    w.data = data;
    EXPECT_EQ(all_items_disabled(&w), 1);
    click(5, 20, 20);
    EXPECT_EQ(run_window(0, 0, kOpenGame, &w), 0x123);
    items[1].options = 0;
    EXPECT_EQ(all_items_disabled(&w), 0);
}

}  // namespace
}  // namespace game
