// The casino's shared random draw, which the shooting gallery uses too.
#pragma once

#include <cstdint>

namespace game {

// A number 0..n, both ends included (n at least 3), from the table and the clock's seconds.
int16_t draw_random(int16_t n);

}  // namespace game
