// Where the 640x400 frame goes in a window of any size, and where a point of the window falls
// on the frame. Pure arithmetic, so that the mouse mapping can be checked without a display.
#pragma once

#include "machine/types.h"

namespace pc98::host {

// Square: every PC-98 pixel a square. Monitor: the 640x400 picture as a 4:3 monitor showed it
// (each pixel 1.2 times as tall as wide, like 640x480).
enum class Aspect : uint8_t { Square, Monitor };

inline constexpr int kMonitorHeight = 480;
inline constexpr int kMaxPreset = 4;

struct Size {
    int w = 0, h = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    friend constexpr bool operator==(Rect, Rect) = default;
};

struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

// The picture at integer scale `scale` (1 = 640 pixels wide).
constexpr Size picture_size(int scale, Aspect aspect) {
    return {kScreenWidth * scale, (aspect == Aspect::Square ? kScreenHeight : kMonitorHeight) * scale};
}

// The largest picture at an integer scale that fits `out`, centred (letterboxed). An output
// smaller than 1x gets the largest picture of the right aspect that fits, sharpness given up.
Rect picture_rect(Size out, Aspect aspect);

// The integer scale of a picture rectangle (0 when below 1x).
constexpr int picture_scale(Rect r) { return r.w / kScreenWidth; }

// The frame pixel shown at output pixel (x, y), the same pixel nearest-neighbour sampling
// takes there; points in the letterbox are clamped to the nearest edge pixel.
Point frame_pixel(Rect picture, int x, int y);

}  // namespace pc98::host
