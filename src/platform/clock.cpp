/*
 * Joins the clock's seconds and nanoseconds into one 64-bit count: 2 s and 5 ns give
 * 2,000,000,005.
 */
#include "platform/clock.h"

#include <time.h>

namespace pc98::platform {

int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace pc98::platform
