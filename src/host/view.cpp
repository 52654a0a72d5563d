#include "host/view.h"

#include <algorithm>
#include <cstdint>

namespace pc98::host {

Rect picture_rect(Size out, Aspect aspect) {
    const Size one = picture_size(1, aspect);
    const int scale = std::min(out.w / one.w, out.h / one.h);
    Size s = picture_size(scale, aspect);
    if (scale < 1) {
        // Shrink to fit, keeping the aspect.
        if (int64_t{out.w} * one.h <= int64_t{out.h} * one.w) {
            s = {out.w, static_cast<int>(int64_t{out.w} * one.h / one.w)};
        } else {
            s = {static_cast<int>(int64_t{out.h} * one.w / one.h), out.h};
        }
        s.w = std::max(s.w, 1);
        s.h = std::max(s.h, 1);
    }
    return {(out.w - s.w) / 2, (out.h - s.h) / 2, s.w, s.h};
}

namespace {
// Source index of the output pixel `d` (0-based within the picture) for `n` sources spread over
// `len` outputs, sampled at the output pixel's centre: floor((d + 1/2) * n / len).
int sample(int d, int n, int len) {
    const int64_t v = (2 * int64_t{d} + 1) * n / (2 * int64_t{len});
    return static_cast<int>(std::clamp<int64_t>(v, 0, n - 1));
}
}  // namespace

Point frame_pixel(Rect picture, int x, int y) {
    if (picture.w <= 0 || picture.h <= 0) return {};
    const int dx = std::clamp(x - picture.x, 0, picture.w - 1);
    const int dy = std::clamp(y - picture.y, 0, picture.h - 1);
    return {sample(dx, kScreenWidth, picture.w), sample(dy, kScreenHeight, picture.h)};
}

}  // namespace pc98::host
