// Retrace waits, the interval timer and the code conversions of the screen library.
#include <gtest/gtest.h>

#include "screen/timing.h"
#include "support/test_machine.h"

namespace game {
namespace {

using pc98::testing::TestMachine;

TEST(WaitTicks, ZeroReturnsAtOnceAndNCountsRetraces) {
    TestMachine t;
    const uint64_t before = t.machine.retraces();
    wait_ticks(0);
    EXPECT_EQ(t.machine.retraces(), before);
    wait_ticks(30);
    EXPECT_EQ(t.machine.retraces(), before + 30);
}

TEST(WaitTicks, PutsTheRetraceVectorBackAndLeavesIrq2Unmasked) {
    TestMachine t;
    const pc98::FarPtr before = t.machine.vector(0x0A);
    wait_ticks(3);
    EXPECT_EQ(t.machine.vector(0x0A), before);
    // Port 0x02 reads the master interrupt controller's mask, where a set bit blocks its line;
    // 0x04 is IRQ2, the retrace interrupt behind vector 0x0A.
    EXPECT_EQ(t.machine.in(0x02) & 0x04, 0);
}

TEST(IntervalTimer, CountsOneAnIntervalAndCarriesIntoTheHighWord) {
    TestMachine t;
    // One tick below a carry, so ten ticks give 0x00010009. The timer gets this variable's address
    // and may write it once more after the stop, so it must outlive both.
    uint32_t counter = 0x0000FFFF;
    saved_timer_vector = {};
    const pc98::FarPtr vector7 = t.machine.vector(0x07);
    start_interval_timer(10, &counter);  // every 100 ms
    t.retraces(57);                      // just over a second
    stop_interval_timer();
    EXPECT_EQ(counter, 0x0000FFFFu + 10);
    EXPECT_EQ(counter >> 16, 1u) << "FFFFh:0000h became 0000h:0001h on the first tick";
    EXPECT_EQ(t.machine.vector(0x07), vector7);
    const uint32_t stopped = counter;
    // More than another second: a timer still running would add about ten, well over the one
    // allowed.
    t.retraces(60);
    EXPECT_LE(counter, stopped + 1) << "at most the tick already armed";
}

struct Conversion {
    uint16_t in;
    uint16_t out;
    bool error;
};

TEST(Codes, ShiftJisToJis) {
    // 0x889F shows the row pairing: lead 0x88 covers rows 0x2F and 0x30, and a trail from 0x9F up
    // picks the second, less 0x7E, giving 0x3021. 0x9FFC and 0xE040 are neighbours across the gap
    // in lead bytes. 0xF040 comes back unchanged without an error.
    constexpr Conversion kCases[] = {
        {0x889F, 0x3021, false}, {0x8140, 0x2121, false}, {0x817F, 0, true},   {0x9FFC, 0x5E7E, false},
        {0xE040, 0x5F21, false}, {0xEAA4, 0x7426, false}, {0xF040, 0xF040, false}, {0x8540, 0x2921, false},
        {0x7F40, 0, true},       {0x8130, 0, true},
    };
    for (const Conversion& c : kCases) {
        bool error = false;
        EXPECT_EQ(sjis_to_jis(c.in, &error), c.out) << std::hex << c.in;
        EXPECT_EQ(error, c.error) << std::hex << c.in;
    }
}

TEST(Codes, JisToShiftJis) {
    // Codes below 0x100 go to lead 0x85. Trail 0x7F is skipped, so 0x0060 gives 0x8580 and not
    // 0x857F.
    constexpr Conversion kCases[] = {
        {0x2121, 0x8140, false}, {0x2221, 0x819F, false}, {0x3021, 0x889F, false}, {0x7426, 0xEAA4, false},
        {0x0041, 0x8560, false}, {0x0021, 0x8540, false}, {0x0060, 0x8580, false}, {0x00B1, 0x85AF, false},
        {0x0020, 0, true},       {0x2120, 0, true},       {0x7F21, 0, true},
    };
    for (const Conversion& c : kCases) {
        bool error = false;
        EXPECT_EQ(jis_to_sjis(c.in, &error), c.out) << std::hex << c.in;
        EXPECT_EQ(error, c.error) << std::hex << c.in;
    }
}

// Covers all 94 x 94 codes, but a mistake mirrored in both directions would cancel out; the fixed
// pairs above guard against that.
TEST(Codes, RoundTripEveryJisX0208Code) {
    for (unsigned hi = 0x21; hi <= 0x7E; ++hi)
        for (unsigned lo = 0x21; lo <= 0x7E; ++lo) {
            const auto jis = static_cast<uint16_t>(hi << 8 | lo);
            ASSERT_EQ(sjis_to_jis(jis_to_sjis(jis)), jis) << std::hex << jis;
        }
}

}  // namespace
}  // namespace game
