// The headless host: no display, no audio device, the virtual clock, scripted input, dumps.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/script.h"
#include "machine/host.h"
#include "machine/types.h"

namespace pc98::host {

struct HeadlessOptions {
    std::string dump_dir;          // empty: no dumps, no sound log
    Script script;
    uint64_t max_ns = 3600ULL * 1'000'000'000;  // machine time after which the run fails
    // The same limit in wall-clock time too, for a program blocked where machine time stands
    // still (an open that never returns, a child that never answers). A thread of its own.
    bool wall_guard = false;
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
    // The child program running on this machine, or 0: a failed run ends it first, and reaps it.
    void set_child(pid_t pid) { child_.store(pid); }
    // The wall-clock guard is ending the run: the program's thread must wait for its end.
    bool ending() const { return ending_.load(); }

private:
    void run_steps(Machine& m);
    [[noreturn]] void fail(Machine& m, const std::string& why);
    void end_child();
    void guard_wall_clock();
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
    std::atomic<pid_t> child_{0};
    std::atomic<bool> ending_{false};
    std::atomic<Machine*> machine_{nullptr};  // for the wall-clock guard's dump
    std::mutex guard_mutex_;
    std::condition_variable guard_wake_;
    bool guard_stop_ = false;                 // under guard_mutex_
    std::thread guard_;
};

}  // namespace pc98::host
