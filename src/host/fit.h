// The scale a window takes so that it never runs past the usable area of its display (the
// desktop less its panels), the window manager's frame included.
#pragma once

#include "host/view.h"

namespace pc98::host {

// The largest whole scale up to `wanted` at which the picture and the frame around it
// (`frame`: the decorations' total width and height) fit `usable`; 1 when none does. An
// unknown usable area (zero) leaves `wanted`.
int fitting_scale(int wanted, Aspect aspect, Size usable, Size frame);

}  // namespace pc98::host
