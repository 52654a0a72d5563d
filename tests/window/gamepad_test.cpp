// The pointer's motion from a stick or d-pad: the dead zone, the speed growing while held, and
// slow motion that still gets somewhere.
#include "host/gamepad.h"

#include <gtest/gtest.h>

namespace pc98::host {
namespace {

constexpr double kRetrace = 1 / 56.42;

// Pixels moved along x over `seconds` of steps of one retrace at deflection `x`.
int travel(PointerMotion& m, double x, double seconds) {
    int moved = 0;
    for (double t = 0; t < seconds; t += kRetrace) moved += m.step(x, 0, kRetrace).x;
    return moved;
}

TEST(PointerMotion, AStickAtRestMovesNothing) {
    PointerMotion m;
    EXPECT_EQ(travel(m, PointerMotion::kDeadZone * 0.9, 2), 0);
    EXPECT_EQ(travel(m, -PointerMotion::kDeadZone * 0.9, 2), 0);
}

TEST(PointerMotion, HeldFullyItStartsSlowAndSpeedsUpToItsTopSpeed) {
    PointerMotion m;
    const int first = travel(m, 1, 0.25), second = travel(m, 1, 0.25), later = travel(m, 1, 1.0);
    // Between the slow speed and the speed it has reached after a quarter second.
    const double reached = PointerMotion::kSlow + (PointerMotion::kFast - PointerMotion::kSlow) * 0.25 / PointerMotion::kRampSeconds;
    EXPECT_GE(first, PointerMotion::kSlow * 0.25 - 1);
    EXPECT_LE(first, reached * 0.25 + 1);
    EXPECT_GT(second, first);
    EXPECT_NEAR(later, PointerMotion::kFast, PointerMotion::kFast * 0.05) << "a second at top speed";
    // Let go, and it starts slow again.
    m.step(0, 0, kRetrace);
    EXPECT_EQ(travel(m, -1, 0.25), -first);
}

TEST(PointerMotion, ASlightPushStillMovesSlowlyAndBothWays) {
    PointerMotion m;
    const int slow = travel(m, 0.35, 1);
    EXPECT_GT(slow, 0);
    EXPECT_LT(slow, 60);
    PointerMotion n;
    const Point p = [&] {
        Point sum{};
        for (int i = 0; i < 56; ++i) {
            const Point d = n.step(-0.7, 0.7, kRetrace);
            sum.x += d.x;
            sum.y += d.y;
        }
        return sum;
    }();
    EXPECT_LT(p.x, 0);
    EXPECT_EQ(p.x, -p.y) << "a diagonal goes as far each way";
}

}  // namespace
}  // namespace pc98::host
