/*
 * Lowers the wanted scale one step at a time until picture and frame fit the usable area both
 * ways, stopping at 1.
 */
#include "host/fit.h"

namespace pc98::host {

int fitting_scale(int wanted, Aspect aspect, Size usable, Size frame) {
    if (usable.w <= 0 || usable.h <= 0) return wanted;
    int scale = wanted;
    while (scale > 1) {
        const Size s = picture_size(scale, aspect);
        if (s.w + frame.w <= usable.w && s.h + frame.h <= usable.h) break;
        --scale;
    }
    return scale < 1 ? 1 : scale;
}

}  // namespace pc98::host
