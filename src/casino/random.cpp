#include "casino/random.h"

#include <algorithm>

#include "machine/machine.h"
#include "shell/state/game_state.h"

namespace game {

void read_time_of_day() {
    pc98::Regs r;
    r.set_ah(0x2C);
    pc98::machine().int86(0x21, r);
    gs.time_of_day = {r.ch(), r.cl(), r.dh(), r.dl()};
}

int16_t draw_random(int16_t n) {
    read_time_of_day();
    const int s = gs.time_of_day[2];
    RandomGenerator generator(static_cast<uint32_t>(s));
    const int r = generator.next();  // 38..231 for every second 0-59: always a valid index
    int v = gs.random_table[static_cast<size_t>(r)];
    if (v > n) {
        if (s < v) v -= s;
        while (v > n) v -= s + 1;
        if (v < 0) {
            v = -v;
            // Subtract n once, then again while it is still above n: so n itself becomes 0.
            if (v >= n) {
                v -= n;
                while (v > n) v -= n;
            }
        }
    }
    gs.random_table[static_cast<size_t>(r)] = static_cast<int16_t>(r);
    std::rotate(gs.random_table.begin(), gs.random_table.begin() + 1, gs.random_table.end());
    return static_cast<int16_t>(v);
}

}  // namespace game
