// The game's random numbers: the C library's linear congruential generator, reseeded from the
// clock's seconds, and the shared draw over the 300-entry table that the casino and the
// shooting gallery use.
#pragma once

#include <cstdint>

#include "casino/draw_random.h"

namespace game {

// x = x * 214013 + 2531011 (mod 2^32), yielding (x >> 16) & 0x7FFF.
class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed) : x_(seed) {}
    int16_t next() {
        x_ = x_ * 214013u + 2531011u;
        return static_cast<int16_t>((x_ >> 16) & 0x7FFF);
    }

private:
    uint32_t x_;
};

// Reads the time of day from MS-DOS into gs.time_of_day.
void read_time_of_day();

}  // namespace game
