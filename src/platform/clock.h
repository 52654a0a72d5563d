// The operating system's monotonic clock, which the machine's real-time clock follows.
#pragma once

#include <cstdint>

namespace pc98::platform {

// Nanoseconds of a clock that never jumps (unaffected by changes of the time of day).
int64_t monotonic_ns();

}  // namespace pc98::platform
