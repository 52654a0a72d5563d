/*
 * Picks a host from the environment, builds a machine on it, runs the program there and turns a
 * return, a termination or an exception into an exit status. run() wraps run_machine(), which
 * makes the host, then the machine, publishes the machine as the current one, calls the program
 * and tells the host of the exit. Bad settings stop the process through die() before the program
 * starts, while exceptions are reported by run().
 */
#include "host/boot.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/env.h"
#include "host/headless_host.h"
#include "host/link.h"
#include "host/window_host.h"
#include "machine/machine.h"

namespace pc98 {

namespace {

using host::env;

struct Runtime {
    // The machine is built on *host, so host must stay declared first: members are destroyed in
    // reverse order.
    std::unique_ptr<Host> host;
    std::unique_ptr<Machine> machine;
};

// The status of a program that could not run: its host could not start, or failed under it.
constexpr int kFailedStatus = 2;
constexpr unsigned long long kMaxRunSeconds = 365ULL * 24 * 60 * 60;

// std::exit skips the destructors of live locals, so this is for settings that fail before the
// program is running.
[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "pc98: %s\n", message.c_str());
    std::exit(kFailedStatus);
}

MachineConfig config_from_env() {
    MachineConfig c;
    // Any value but 0 takes the mouse away; PC98_NO_MOUSE=0 turns it on.
    if (const char* v = env("PC98_NO_MOUSE")) c.mouse = std::string_view(v) == "0";
    if (const char* v = env("PC98_MOUSE_DIALECT")) c.mask_dialect = std::string_view(v) == "mask";
    if (const char* v = env("PC98_DOS_VERSION")) {
        unsigned major = 0, minor = 0;
        // 3.10 gives major 3 and minor 10, while 3.1 gives minor 1: the part after the point is a
        // whole number, not a fraction.
        if (std::sscanf(v, "%u.%u", &major, &minor) != 2 || major > 9 || minor > 99) die("bad PC98_DOS_VERSION");
        c.dos_major = static_cast<uint8_t>(major);
        c.dos_minor = static_cast<uint8_t>(minor);
    }
    if (const char* v = env("PC98_CLOCK")) {
        unsigned h = 0, m = 0, s = 0;
        if (std::sscanf(v, "%u:%u:%u", &h, &m, &s) != 3 || h > 23 || m > 59 || s > 59) die("bad PC98_CLOCK");
        // 01:02:03 gives ((1 * 60 + 2) * 60 + 3) * 100 = 372300 hundredths since midnight.
        c.start_centis = ((h * 60 + m) * 60 + s) * 100;
    }
    return c;
}

// The host's local time of day, to the hundredth.
uint32_t local_time_centis() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second can make tm_sec 60; held at 59, the result stays at most 8639999, the last
    // hundredth of a day.
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 100 +
                                 now.tv_nsec / 10'000'000);
}

}  // namespace

namespace {

int run_machine(int argc, char** argv, int (*program)(int, char**)) {
    Runtime r;  // the machine goes before its host
    if (const char* link = env(host::kLinkVariable)) {
        int state_fd = -1, socket_fd = -1, depth = 1;
        if (std::sscanf(link, "%d,%d,%d", &state_fd, &socket_fd, &depth) != 3) die("bad PC98_LINK");
        // Removed once parsed, so that programs started from here do not inherit a link meant for
        // this one.
        unsetenv(host::kLinkVariable);
        r.host = std::make_unique<host::LinkHost>(socket_fd);
        r.machine = std::make_unique<Machine>(state_fd, static_cast<uint8_t>(depth), *r.host);
    } else if (const char* kind = env("PC98_HOST"); kind && std::string_view(kind) == "headless") {
        host::HeadlessOptions o;
        if (const char* d = env("PC98_DUMP")) o.dump_dir = d;
        if (const char* s = env("PC98_MAX_SECONDS")) {
            // pc98run allows a year; more would overflow the nanoseconds counted.
            char* end = nullptr;
            const unsigned long long seconds = std::strtoull(s, &end, 10);
            // strtoull would take a leading blank or sign, so the first character must be a digit;
            // *end catches trailing text, and a number too large comes back as the maximum and
            // fails the year limit.
            if (*s < '0' || *s > '9' || *end || seconds == 0 || seconds > kMaxRunSeconds) die("bad PC98_MAX_SECONDS");
            o.max_ns = seconds * 1'000'000'000ULL;
        }
        o.wall_guard = true;
        if (const char* path = env("PC98_SCRIPT")) {
            std::ifstream in(path, std::ios::binary);
            if (!in) die(std::string("cannot read the script ") + path);
            std::stringstream ss;
            ss << in.rdbuf();
            o.script = host::parse_script(ss.str());
            if (o.script.error)
                die(std::string(path) + ":" + std::to_string(o.script.error->line) + ": " + o.script.error->message);
        }
        MachineConfig config = config_from_env();
        // Read before o is moved into the host below; it overrides PC98_CLOCK.
        if (o.script.start_centis) config.start_centis = *o.script.start_centis;  // a recorded session's
        r.host = std::make_unique<host::HeadlessHost>(std::move(o));
        r.machine = std::make_unique<Machine>(config, *r.host);
    } else {
        auto options = host::window_options_from_env();
        options.program = std::filesystem::path(argc > 0 ? argv[0] : "pc98").filename().string();
        auto window = host::WindowHost::open(options);
        if (!window) die("cannot open a window (no display?); run it under pc98run --headless");
        r.host = std::move(window);
        MachineConfig config = config_from_env();
        if (!env("PC98_CLOCK")) config.start_centis = local_time_centis();  // as a PC-98's own clock
        r.machine = std::make_unique<Machine>(config, *r.host);
        r.machine->set_realtime(true);
    }
    set_current_machine(r.machine.get());
    int status = 0;
    try {
        status = program(argc, argv);
    } catch (const ProgramTerminated& end) {
        // Caught while the machine and host still exist, so on_exit sees an early termination just
        // like a return.
        status = end.status;
    }
    r.host->on_exit(*r.machine, status);
    set_current_machine(nullptr);
    return status;
}

}  // namespace

int run(int argc, char** argv, int (*program)(int, char**)) {
    // Whatever went wrong below (no memory for the machine, a link that is not one, a service
    // that ran out of room) ends the program with its reason, never in std::terminate.
    const std::string name = std::filesystem::path(argc > 0 ? argv[0] : "pc98").filename().string();
    try {
        return run_machine(argc, argv, program);
    } catch (const std::exception& e) {
        // The exception skipped the reset at the end of run_machine().
        set_current_machine(nullptr);
        std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    } catch (...) {
        set_current_machine(nullptr);
        std::fprintf(stderr, "%s: stopped by an unknown error\n", name.c_str());
    }
    return kFailedStatus;
}

}  // namespace pc98
