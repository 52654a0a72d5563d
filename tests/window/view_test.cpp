// Where the frame goes in a window and where a window point falls on the frame.
#include "host/view.h"

#include <gtest/gtest.h>

namespace pc98::host {
namespace {

struct RectCase {
    Size out;
    Aspect aspect;
    Rect want;
};

constexpr RectCase kRects[] = {
    {{1280, 800}, Aspect::Square, {0, 0, 1280, 800}},
    {{640, 400}, Aspect::Square, {0, 0, 640, 400}},
    {{1500, 900}, Aspect::Square, {110, 50, 1280, 800}},      // letterboxed both ways
    {{1919, 1200}, Aspect::Square, {319, 200, 1280, 800}},   // one pixel short of 3x wide
    {{1920, 1080}, Aspect::Square, {320, 140, 1280, 800}},    // a 1080p display: 2x
    {{2560, 1440}, Aspect::Square, {320, 120, 1920, 1200}},
    {{1280, 960}, Aspect::Monitor, {0, 0, 1280, 960}},
    {{1920, 1080}, Aspect::Monitor, {320, 60, 1280, 960}},
    {{1280, 800}, Aspect::Monitor, {320, 160, 640, 480}},
    // Smaller than 1x: the largest picture of the right shape.
    {{320, 400}, Aspect::Square, {0, 100, 320, 200}},
    {{640, 240}, Aspect::Monitor, {160, 0, 320, 240}},
};

TEST(PictureRect, IntegerScaleCentredOrFitBelowOneTimes) {
    for (const RectCase& c : kRects) {
        const Rect r = picture_rect(c.out, c.aspect);
        EXPECT_EQ(r, c.want) << c.out.w << "x" << c.out.h << " aspect " << static_cast<int>(c.aspect) << ": got "
                             << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

TEST(PicturePresets, SizesOfTheScalePresets) {
    EXPECT_EQ(picture_size(1, Aspect::Square), (Size{640, 400}));
    EXPECT_EQ(picture_size(3, Aspect::Square), (Size{1920, 1200}));
    EXPECT_EQ(picture_size(2, Aspect::Monitor), (Size{1280, 960}));
    EXPECT_EQ(picture_scale(picture_rect({2000, 1300}, Aspect::Square)), 3);
    EXPECT_EQ(picture_scale(picture_rect({600, 400}, Aspect::Square)), 0);
}

struct PixelCase {
    Rect picture;
    int x, y;
    Point want;
};

constexpr PixelCase kPixels[] = {
    {{0, 0, 1280, 800}, 0, 0, {0, 0}},
    {{0, 0, 1280, 800}, 1, 1, {0, 0}},
    {{0, 0, 1280, 800}, 2, 3, {1, 1}},
    {{0, 0, 1280, 800}, 1279, 799, {639, 399}},
    {{110, 50, 1280, 800}, 110 + 641, 50 + 401, {320, 200}},
    // The letterbox clamps to the nearest edge pixel.
    {{110, 50, 1280, 800}, 0, 0, {0, 0}},
    {{110, 50, 1280, 800}, 1499, 899, {639, 399}},
    {{110, 50, 1280, 800}, 5, 450, {0, 200}},
    // 4:3: each row 2.4 output lines high at 2x; row 4 shows on lines 10-11, row 5 on 12-13,
    // row 6 on 14-16.
    {{0, 0, 1280, 960}, 0, 11, {0, 4}},
    {{0, 0, 1280, 960}, 0, 12, {0, 5}},
    {{0, 0, 1280, 960}, 0, 13, {0, 5}},
    {{0, 0, 1280, 960}, 0, 14, {0, 6}},
    {{0, 0, 1280, 960}, 0, 16, {0, 6}},
    {{0, 0, 1280, 960}, 0, 959, {0, 399}},
    {{0, 0, 640, 480}, 639, 479, {639, 399}},
    // 4:3 at 5x: exactly 6 lines a row.
    {{0, 0, 3200, 2400}, 0, 6 * 7 + 5, {0, 7}},
    {{0, 0, 3200, 2400}, 0, 6 * 8, {0, 8}},
};

TEST(FramePixel, NearestSampleIncludingLetterboxAndFourThree) {
    for (const PixelCase& c : kPixels) {
        const Point p = frame_pixel(c.picture, c.x, c.y);
        EXPECT_EQ(p, c.want) << "at " << c.x << "," << c.y << " in " << c.picture.w << "x" << c.picture.h << ": got "
                             << p.x << "," << p.y;
    }
}

TEST(FramePixel, EveryOutputLineMapsInOrderAndCoversEveryRow) {
    // Through a whole 4:3 picture at 2x and 3x, rows advance by 0 or 1 and none is skipped.
    for (int scale : {2, 3}) {
        const Rect r{0, 0, 640 * scale, 480 * scale};
        int last = 0;
        for (int y = 0; y < r.h; ++y) {
            const int row = frame_pixel(r, 0, y).y;
            ASSERT_TRUE(row == last || row == last + 1) << "line " << y;
            last = row;
        }
        EXPECT_EQ(last, 399);
    }
}

}  // namespace
}  // namespace pc98::host
