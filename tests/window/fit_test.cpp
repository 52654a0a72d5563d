// The scale a window takes on a display of a given usable area.
#include "host/fit.h"

#include <gtest/gtest.h>

namespace pc98::host {
namespace {

struct FitCase {
    int wanted;
    Aspect aspect;
    Size usable, frame;
    int want;
};

constexpr FitCase kCases[] = {
    {2, Aspect::Square, {1920, 1200}, {0, 0}, 2},
    {3, Aspect::Square, {1920, 1200}, {0, 0}, 3},           // exactly the usable area
    {3, Aspect::Square, {1920, 1200}, {2, 22}, 2},          // a title bar makes 3x run past it
    {3, Aspect::Monitor, {1920, 1200}, {0, 0}, 2},          // 1920x1440 on a 1200-high desktop
    {4, Aspect::Square, {2560, 1600}, {0, 0}, 4},
    {4, Aspect::Monitor, {2560, 1600}, {2, 22}, 3},
    {4, Aspect::Square, {1300, 900}, {2, 22}, 2},
    {2, Aspect::Monitor, {1300, 900}, {2, 22}, 1},
    {1, Aspect::Square, {1300, 900}, {2, 22}, 1},
    {2, Aspect::Square, {800, 600}, {0, 0}, 1},
    {2, Aspect::Square, {320, 200}, {0, 0}, 1},             // nothing fits: 1x, the least there is
    {3, Aspect::Square, {1920, 1200}, {1920, 1200}, 1},
    {3, Aspect::Square, {0, 0}, {0, 0}, 3},                 // the usable area is not known
    {2, Aspect::Square, {1281, 823}, {1, 23}, 2},           // one pixel to spare
    {2, Aspect::Square, {1281, 822}, {1, 23}, 1},           // one pixel short
};

TEST(FittingScale, LargestWholeScaleWithItsFrameInsideTheUsableArea) {
    for (const FitCase& c : kCases)
        EXPECT_EQ(fitting_scale(c.wanted, c.aspect, c.usable, c.frame), c.want)
            << c.wanted << "x " << (c.aspect == Aspect::Square ? "square" : "4:3") << " on " << c.usable.w << "x"
            << c.usable.h << " with a frame of " << c.frame.w << "x" << c.frame.h;
}

}  // namespace
}  // namespace pc98::host
