// The headless host: no display, no audio device, the virtual clock, scripted input, dumps.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/script.h"
#include "machine/host.h"
#include "machine/types.h"

namespace pc98::host {

struct HeadlessOptions {
    std::string dump_dir;          // empty: no dumps, no sound log
    Script script;
    uint64_t max_ns = 3600ULL * 1'000'000'000;  // machine time after which the run fails
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(HeadlessOptions options);
    ~HeadlessHost() override;

    void wait_until(Machine& m, uint64_t deadline_ns) override;
    void on_retrace(Machine& m) override;
    void on_sound(Machine& m, SoundEvent event, std::string_view name, std::string_view path) override;
    int exec(Machine& m, std::string_view name, const std::vector<std::string>& args) override;
    void on_exit(Machine& m, int status) override;

    // Tests may watch every retrace.
    void set_retrace_hook(std::function<void(Machine&)> f) { hook_ = std::move(f); }
    // Called before the host ends the run for a failed step (to stop a child program first).
    void set_fail_hook(std::function<void()> f) { fail_hook_ = std::move(f); }

private:
    void run_steps(Machine& m);
    [[noreturn]] void fail(Machine& m, const std::string& why);
    bool screen_shows(const Machine& m, const std::string& text);

    // The character codes of the 25 displayed rows: all that decides what the text rows read.
    using ShownCodes = std::array<uint8_t, 2 * kTextRows * kTextColumns>;

    HeadlessOptions options_;
    std::FILE* sound_log_ = nullptr;
    size_t next_ = 0;          // next command
    int64_t waiting_ = 0;      // retraces left before the next command
    bool exited_ = false;
    // An `until` looks at the screen every retrace; it converts the rows to text only when the
    // codes shown differ from those it last found without its text.
    ShownCodes unmatched_codes_{};     // the codes last looked at
    size_t unmatched_for_ = SIZE_MAX;  // the command that found its text missing in them, or none
    std::function<void(Machine&)> hook_;
    std::function<void()> fail_hook_;
};

}  // namespace pc98::host
