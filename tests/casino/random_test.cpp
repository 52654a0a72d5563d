// The shared random draw.
#include <gtest/gtest.h>

#include <numeric>

#include "casino/random.h"
#include "shell/state/game_state.h"
#include "support/test_machine.h"

namespace game {
namespace {

using pc98::testing::TestMachine;

// Checks the random draw in two layers: the generator by itself, then draw_random, which seeds a
// generator with the clock's second, uses its first number as a table index and reduces the entry
// found there into 0 to n. The draw tests start a machine at a chosen second, work out the same
// index themselves and plant values in gs.random_table. This helper gives the start time in
// hundredths of a second since midnight: 12:00:59 becomes 4325900.
uint32_t centis(int h, int m, int s) { return static_cast<uint32_t>(((h * 60 + m) * 60 + s) * 100); }

TEST(Generator, IsTheCLibrarysLinearCongruentialOne) {
    RandomGenerator g(0);
    EXPECT_EQ(g.next(), 38);  // (2531011 >> 16) & 0x7FFF
    RandomGenerator h(1);
    EXPECT_EQ(h.next(), 41);
    // The first number after seeding with a second is the index of a draw, so these bounds show
    // which table entries a draw can reach.
    for (uint32_t s = 0; s < 60; ++s) {
        const int r = RandomGenerator(s).next();
        EXPECT_GE(r, 38);
        EXPECT_LE(r, 231) << "seed " << s;
    }
}

struct DrawCase {
    int second;
    int16_t table_value;  // what the table holds at the index the second draws
    int16_t n;
    int16_t want;
};

TEST(DrawRandom, ReducesTheTableValueIntoTheBound) {
    constexpr DrawCase kCases[] = {
        {0, 5, 9, 5},       // within the bound: as it is
        {0, 9, 9, 9},       // n itself
        {0, 20, 9, 9},      // S = 0: subtract 1 while above 9
        {10, 100, 36, 35},  // 100 - 10 = 90, then - 11: 79, 68, 57, 46, 35
        {59, 60, 9, 1},     // 60 - 59
        {59, 129, 10, 10},  // 70, then - 60: 10, not above 10
        {59, 70, 9, 4},     // 11, -49 -> 49, - 9: 40, 31, 22, 13, 4
        {59, 109, 10, 0},   // 50, -10 -> 10, which is n: becomes 0
        {30, 20, 9, 2},     // S not below v: no first subtraction; 20 - 31 = -11 -> 11, - 9 = 2
    };
    for (const DrawCase& c : kCases) {
        TestMachine t(pc98::MachineConfig{.start_centis = centis(12, 0, c.second)});
        const int index = RandomGenerator(static_cast<uint32_t>(c.second)).next();
        // With the other entries at zero, a draw from a wrong index returns 0 and fails the rows
        // that want another number.
        gs.random_table.fill(0);
        gs.random_table[static_cast<size_t>(index)] = c.table_value;
        EXPECT_EQ(draw_random(c.n), c.want) << "second " << c.second << " value " << c.table_value << " n " << c.n;
    }
}

TEST(DrawRandom, WritesTheIndexBackAndRotatesTheTable) {
    TestMachine t(pc98::MachineConfig{.start_centis = centis(12, 0, 0)});
    std::iota(gs.random_table.begin(), gs.random_table.end(), int16_t{500});
    const int16_t first = gs.random_table[0];
    // Second 0 selects index 38. The draw stores 38 there before the table moves down one place,
    // so the mark ends at 37; the original entries start at 500 and cannot be mistaken for it.
    draw_random(889);
    EXPECT_EQ(gs.random_table[299], first) << "entry 0 became entry 299";
    EXPECT_EQ(gs.random_table[37], 38) << "index 38 held its own index, one place lower";
}

TEST(DrawRandom, StaysWithinZeroAndNForEveryValueAndSecond) {
    for (int s = 0; s < 60; s += 7) {
        TestMachine t(pc98::MachineConfig{.start_centis = centis(9, 30, s)});
        const int index = RandomGenerator(static_cast<uint32_t>(s)).next();
        for (int16_t n : {int16_t{9}, int16_t{17}, int16_t{36}, int16_t{889}})
            for (int16_t v = 0; v < 890; v += 13) {
                gs.random_table.fill(0);
                gs.random_table[static_cast<size_t>(index)] = v;
                const int16_t got = draw_random(n);
                ASSERT_GE(got, 0) << "s " << s << " n " << n << " v " << v;
                ASSERT_LE(got, n) << "s " << s << " n " << n << " v " << v;
            }
    }
}

}  // namespace
}  // namespace game
