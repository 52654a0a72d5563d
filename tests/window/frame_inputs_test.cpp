// The window host composes a frame only when video memory, the display records or the blink
// phase changed. This holds only while the renderer's own timing keeps to that phase.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/frame_inputs.h"
#include "machine/renderer.h"

namespace pc98::host {
namespace {

TEST(FramePhase, BlinkingTextAndCursorChangeOnlyAtPhaseBoundaries) {
    auto s = std::make_unique<MachineState>();
    // A row of blinking and steady text, and the blinking console cursor.
    for (uint32_t col = 0; col < 80; ++col) {
        s->text[2 * col] = static_cast<uint8_t>('A' + col % 26);
        s->text[kTextPlaneBytes + 2 * col] = static_cast<uint8_t>(col % 2 ? 0xE3 : 0xE1);
    }
    s->console.cursor_shown = 1;
    s->console.x = 5;
    s->console.y = 3;
    std::vector<uint32_t> last(kFramePixels), now(kFramePixels);
    int changes = 0;
    for (uint64_t r = 0; r < 512; ++r) {
        s->clock.retraces = r;
        render_frame(*s, FrameSpan(now.data(), kFramePixels));
        if (r > 0 && now != last) {
            ++changes;
            EXPECT_EQ(r % kFramePhaseRetraces, 0u) << "the frame changed at retrace " << r;
        }
        std::swap(now, last);
    }
    EXPECT_GT(changes, 0) << "nothing blinked: the test shows nothing";
}

}  // namespace
}  // namespace pc98::host

namespace pc98::host {
namespace {

struct Change {
    const char* what;
    void (*apply)(MachineState&);
    bool shows;  // whether the frame may differ
};

const Change kChanges[] = {
    {"a text code", [](MachineState& s) { s.text[2 * 81] = 'B'; }, true},
    {"a text attribute", [](MachineState& s) { s.text[kTextPlaneBytes + 2 * 81] = 0x41; }, true},
    {"text past the screen", [](MachineState& s) { s.text[kTextPlaneBytes - 2] = 'X'; }, true},
    {"a plane byte of the displayed page", [](MachineState& s) { s.planes[0][2][31999] = 0x01; }, true},
    {"a palette entry", [](MachineState& s) { s.graphics.palette[3] = 0x123; }, true},
    {"the displayed page", [](MachineState& s) { s.graphics.display_page = 1; }, true},
    {"the smooth-scroll raster", [](MachineState& s) { s.crt.smooth_raster = 3; }, true},
    {"the cursor cell", [](MachineState& s) { s.console.x = 7; }, true},
    {"the mouse position", [](MachineState& s) { s.mouse.x = 100; }, true},
    {"the pointer shown", [](MachineState& s) { s.mouse.show_count = 0; }, true},
    {"the next blink phase", [](MachineState& s) { s.clock.retraces = kFramePhaseRetraces; }, true},
    // What the monitor does not show.
    {"the page not displayed", [](MachineState& s) { s.planes[1][0][0] = 0xFF; }, false},
    {"a retrace within the phase", [](MachineState& s) { s.clock.retraces = kFramePhaseRetraces - 1; }, false},
    {"a typed key", [](MachineState& s) { s.keyboard.count = 1; }, false},
    {"conventional memory", [](MachineState& s) { s.conventional[0x10000] = 1; }, false},
};

TEST(FrameInputs, SeesEveryChangeTheMonitorShowsAndNoOther) {
    for (const Change& c : kChanges) {
        auto s = std::make_unique<MachineState>();
        FrameInputs f;
        EXPECT_FALSE(f.same(*s)) << "nothing taken yet";
        f.take(*s);
        EXPECT_TRUE(f.same(*s));
        c.apply(*s);
        EXPECT_EQ(f.same(*s), !c.shows) << c.what;
    }
}

}  // namespace
}  // namespace pc98::host
