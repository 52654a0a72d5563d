// Small motifs shared by several pictures.
#pragma once

#include "canvas.h"

namespace art {

void draw_heart(Canvas& c, double cx, double cy, double size, int colour);
void draw_spade(Canvas& c, double cx, double cy, double size, int colour);
void draw_star(Canvas& c, double cx, double cy, double r_outer, double r_inner, int colour);
// A four-pointed twinkle.
void draw_sparkle(Canvas& c, double cx, double cy, double size, int colour);

}  // namespace art
