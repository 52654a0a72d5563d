// A headless machine for unit tests: virtual clock, no script, made current while it lives.
#pragma once

#include "host/headless_host.h"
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

}  // namespace pc98::testing
