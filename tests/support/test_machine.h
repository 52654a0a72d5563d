// A headless machine for unit tests: virtual clock, no script, made current while it lives; and
// readers of what its screen memory holds.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "host/headless_host.h"
#include "machine/cp932.h"
#include "machine/machine.h"

namespace pc98::testing {

struct TestMachine {
    host::HeadlessHost host{host::HeadlessOptions{}};
    Machine machine;

    explicit TestMachine(const MachineConfig& config = {}) : machine(config, host) { set_current_machine(&machine); }
    ~TestMachine() { set_current_machine(nullptr); }

    // Lets n retraces pass.
    void retraces(uint64_t n) {
        const uint64_t until = machine.retraces() + n;
        while (machine.retraces() < until) machine.idle();
    }
};

// The status the program ended with when `f` ends it through MS-DOS's terminate; nullopt when
// `f` returns.
template <class F>
std::optional<int> exit_status_of(F&& f) {
    try {
        f();
    } catch (const ProgramTerminated& end) {
        return end.status;
    }
    return std::nullopt;
}

// The colour number (0-15) of pixel x,y of a graphics page.
inline int pixel(Machine& m, int page, int x, int y) {
    const size_t at = static_cast<size_t>(y * kBytesPerLine + x / 8);
    const int shift = 7 - x % 8;
    int c = 0;
    for (int p = 0; p < kPlaneCount; ++p) c |= ((m.plane(page, p)[at] >> shift) & 1) << p;
    return c;
}

// Row y of text memory as UTF-8, trailing blanks removed: the row as stored, whatever the
// display shows (host::text_rows gives the displayed rows).
inline std::string memory_row(Machine& m, int y) {
    std::array<uint16_t, kTextColumns> codes;
    const auto text = m.text_memory();
    for (size_t x = 0; x < codes.size(); ++x) {
        const size_t at = (static_cast<size_t>(y) * kTextColumns + x) * 2;
        codes[x] = static_cast<uint16_t>(text[at] | text[at + 1] << 8);
    }
    std::string s = cells_row_to_utf8(codes);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace pc98::testing
