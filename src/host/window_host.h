// The window host: the frame in an SDL window on the real clock, PC keys and the mouse mapped
// to the PC-98's.
#pragma once

#include <memory>

#include "machine/host.h"

namespace pc98::host {

class WindowHost : public Host {
public:
    // Null when no window can be opened (no display).
    static std::unique_ptr<WindowHost> open();
    ~WindowHost() override;

    void wait_until(Machine& m, uint64_t deadline_ns) override;
    void on_retrace(Machine& m) override;
    void on_sound(Machine& m, SoundEvent event, std::string_view name, std::string_view path) override;

private:
    WindowHost() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc98::host
