// The window host composes a frame only when video memory, the display records or the blink
// phase changed. This holds only while the renderer's own timing keeps to that phase.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/window_host.h"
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
