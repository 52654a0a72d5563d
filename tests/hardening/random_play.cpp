// Random play: the game's own program, run again and again in a child process on a headless
// machine, with a retrace hook that clicks and types at random, mostly inside the click regions
// of whatever window is running and never on the two quit choices (the main menu's quit region
// and the quit question's yes). The game ends by itself when the money runs out; the parent then
// starts it again, until the machine time asked for has passed. Every end must go through
// quit_game (status 1, the music stopped as the last driver request); a signal, another status,
// a sanitizer report or a child that stops advancing the machine fails the run.
//
//   random_play [--seed N] [--machine-seconds S] [--game DIR] [--verbose]
//
// The game directory holds the data; kavel2 is started from this program's own directory, where
// the build links it. The same seed replays the same runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "casino/casino.h"
#include "host/headless_host.h"
#include "machine/machine.h"
#include "shell/shell.h"
#include "shell/state/game_state.h"
#include "ui/input.h"
#include "ui/window.h"

namespace {

using Clock = std::chrono::steady_clock;
using pc98::Machine;

constexpr int kExitStatusQuit = 1;
constexpr int kExitBudget = 125;         // the headless host ends a run at its time limit so
constexpr int kExitWrongEnd = 3;         // set by the child when an end bypassed quit_game
constexpr uint64_t kRetracesPerSecond = 56;
constexpr auto kStallLimit = std::chrono::seconds(60);  // wall time without one retrace

// What the parent sees of the child while it runs: the machine's retrace count.
struct Shared {
    std::atomic<uint64_t> retraces;
};

// The child's record of the sound driver: quit_game's first step is the stop request.
class RecordingHost : public pc98::host::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void on_sound(Machine& m, pc98::SoundEvent event, std::string_view name, std::string_view path) override {
        last_event = event;
        last_event_retrace = m.retraces();
        HeadlessHost::on_sound(m, event, name, path);
    }
    pc98::SoundEvent last_event = pc98::SoundEvent::PlayRefused;
    uint64_t last_event_retrace = ~uint64_t{0};
};

RecordingHost* child_host = nullptr;

// At exit in the child: the stop request must be the last thing the driver heard, within the
// retrace of the end (quit_game stops the music, clears and ends the library, exits).
void check_end_went_through_quit() {
    Machine& m = pc98::machine();
    const bool stopped = child_host->last_event == pc98::SoundEvent::Stop &&
                         m.retraces() - child_host->last_event_retrace <= 2;
    if (!stopped) {
        std::fprintf(stderr, "random_play: the program ended at retrace %llu without quit_game's stop\n",
                     static_cast<unsigned long long>(m.retraces()));
        std::fflush(stderr);
        _exit(kExitWrongEnd);
    }
}

// The player: one action every few retraces.
class Player {
public:
    explicit Player(uint64_t seed) : rng_(seed) {}

    void on_retrace(Machine& m, Shared& shared) {
        shared.retraces.store(m.retraces(), std::memory_order_relaxed);
        if (--countdown_ > 0) return;
        act(m);
        // Mostly quick, sometimes a pause long enough for an animation or a reveal to end.
        countdown_ = chance(10) ? between(100, 400) : between(3, 40);
    }

private:
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return between(1, 100) <= percent; }

    static bool is_quit(const game::Hotspot& h) {
        return h.handler == &game::quit_game || h.handler == &game::quit_yes;
    }
    static bool inside(const game::Hotspot& h, int x, int y) {
        return x >= (h.x1 & game::kHotspotXMask) && x <= h.x2 && y >= h.y1 && y <= h.y2;
    }

    // A point to click: inside one of the window's regions (not a quit one) most of the time,
    // anywhere else on the screen otherwise, but never on a quit region.
    bool pick_point(int& x, int& y) {
        const game::Window* w = game::gs.current_window;
        const int n = w && w->hotspots ? w->hotspot_count : 0;
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (n > 0 && chance(80)) {
                const game::Hotspot& h = w->hotspots[between(0, n - 1)];
                if (is_quit(h)) continue;
                const int x1 = h.x1 & game::kHotspotXMask;
                if (x1 > h.x2 || h.y1 > h.y2) continue;
                x = between(x1, std::min<int>(h.x2, pc98::kScreenWidth - 1));
                y = between(std::max<int>(h.y1, 0), std::min<int>(h.y2, pc98::kScreenHeight - 1));
            } else {
                x = between(0, pc98::kScreenWidth - 1);
                y = between(0, pc98::kScreenHeight - 1);
            }
            bool on_quit = false;
            for (int i = 0; i < n; ++i) on_quit = on_quit || (is_quit(w->hotspots[i]) && inside(w->hotspots[i], x, y));
            if (!on_quit) return true;
        }
        return false;
    }

    void act(Machine& m) {
        const int what = between(1, 100);
        int x = 0, y = 0;
        if (what <= 80) {
            if (!pick_point(x, y)) return;
            const int button = chance(8) ? 1 : 0;
            m.mouse_move(x, y);
            m.mouse_button(button, true);
            m.mouse_button(button, false);
        } else if (what <= 85) {
            // One draw a statement: the order of a call's arguments is the compiler's.
            x = between(0, pc98::kScreenWidth - 1);
            y = between(0, pc98::kScreenHeight - 1);
            m.mouse_move(x, y);
        } else if (what <= 95) {
            constexpr Machine::Key kKeys[] = {Machine::Key::Return, Machine::Key::Return, Machine::Key::Esc,
                                              Machine::Key::Space,  Machine::Key::Bs,     Machine::Key::Tab,
                                              Machine::Key::Up,     Machine::Key::Down,   Machine::Key::Left,
                                              Machine::Key::Right,  Machine::Key::Del,    Machine::Key::F1,
                                              Machine::Key::F10,    Machine::Key::Home,   Machine::Key::RollUp};
            const Machine::Key key = kKeys[between(0, std::size(kKeys) - 1)];
            const bool shift = chance(10);
            const bool ctrl = chance(5);
            m.key_press(key, shift, ctrl, true);
        } else {
            // Typed characters: digits mostly (the calculator), a few other bytes.
            std::vector<uint8_t> bytes(static_cast<size_t>(between(1, 4)));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(chance(70) ? '0' + between(0, 9) : between(0x20, 0x7E));
            m.key_bytes(bytes);
        }
    }

    std::mt19937_64 rng_;
    int countdown_ = 60;
};

struct Options {
    uint64_t seed = 1;
    double machine_seconds = 300;
    std::string game_dir;
    bool verbose = false;
};

// The child: the game on a fresh headless machine, for at most `budget_retraces`.
[[noreturn]] void run_child(uint64_t seed, uint64_t budget_retraces, Shared& shared) {
    pc98::host::HeadlessOptions o;
    o.max_ns = budget_retraces * 1'000'000'000ULL / kRetracesPerSecond;
    // RANDOM_PLAY_DUMP=DIR keeps the sound log and the last screen of the latest run there.
    if (const char* dir = std::getenv("RANDOM_PLAY_DUMP")) o.dump_dir = dir;
    static RecordingHost host(std::move(o));
    child_host = &host;
    std::mt19937_64 rng(seed);
    pc98::MachineConfig config;
    config.start_centis = static_cast<uint32_t>(rng() % (24u * 360000u));  // any time of day
    static Machine machine(config, host);
    pc98::set_current_machine(&machine);
    static Player player(rng());
    host.set_retrace_hook([&shared](Machine& m) { player.on_retrace(m, shared); });
    std::atexit(check_end_went_through_quit);
    char name[] = "orba1";
    char* argv[] = {name, nullptr};
    std::exit(game::orba1_main(1, argv));
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--seed" && has_value) o.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--machine-seconds" && has_value) o.machine_seconds = std::strtod(argv[++i], nullptr);
        else if (a == "--game" && has_value) o.game_dir = argv[++i];
        else if (a == "--verbose") o.verbose = true;
        else return false;
    }
    return o.machine_seconds > 0;
}

// Whether a child's standard error holds a sanitizer's report.
bool sanitizer_report(const std::string& log) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: random_play [--seed N] [--machine-seconds S] [--game DIR] [--verbose]\n");
        return 2;
    }
    if (!o.game_dir.empty()) std::filesystem::current_path(o.game_dir);
    if (!std::filesystem::exists("orba1") || !std::filesystem::exists("same.tx")) {
        std::fprintf(stderr, "random_play: %s is not a game directory\n", std::filesystem::current_path().c_str());
        return 77;
    }
    void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return 2;
    Shared* shared = std::construct_at(static_cast<Shared*>(mem));
    const std::string log = std::filesystem::temp_directory_path() / ("random_play_" + std::to_string(getpid()) + ".log");

    const uint64_t total = static_cast<uint64_t>(o.machine_seconds * kRetracesPerSecond);
    uint64_t played = 0, runs = 0, quits = 0;
    std::mt19937_64 seeds(o.seed);
    const auto started = Clock::now();
    int failure = 0;
    while (played < total && failure == 0) {
        const uint64_t run_seed = seeds();
        const uint64_t budget = total - played;
        shared->retraces.store(0);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return 2;
        if (pid == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) dup2(fd, STDERR_FILENO);
            run_child(run_seed, budget, *shared);
        }
        ++runs;
        int status = 0;
        uint64_t last = 0;
        auto last_change = Clock::now();
        for (;;) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const uint64_t now = shared->retraces.load();
            if (now != last) {
                last = now;
                last_change = Clock::now();
            } else if (Clock::now() - last_change > kStallLimit) {
                std::fprintf(stderr, "random_play: seed %llu run %llu: the machine stopped at retrace %llu (a loop "
                                     "without the idle point?)\n",
                             static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(runs),
                             static_cast<unsigned long long>(now));
                kill(pid, SIGABRT);
                waitpid(pid, &status, 0);
                failure = 1;
                break;
            }
        }
        const uint64_t retraces = shared->retraces.load();
        played += std::max<uint64_t>(retraces, 1);
        if (failure) break;
        const bool report = sanitizer_report(log);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kExitStatusQuit && !report) {
            ++quits;
            if (o.verbose)
                std::printf("run %llu: quit_game after %.0f s of machine time\n", static_cast<unsigned long long>(runs),
                            static_cast<double>(retraces) / kRetracesPerSecond);
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitBudget && !report && played >= total) {
            // The machine time asked for is used up.
        } else {
            std::fprintf(stderr, "random_play: seed %llu run %llu (child seed %llu) ended at retrace %llu with %s %d%s\n",
                         static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(runs),
                         static_cast<unsigned long long>(run_seed), static_cast<unsigned long long>(retraces),
                         WIFSIGNALED(status) ? "signal" : "status",
                         WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status),
                         report ? " and a sanitizer report" : "");
            std::ifstream in(log);
            std::string line;
            int shown = 0;
            while (std::getline(in, line) && shown++ < 60) std::fprintf(stderr, "  | %s\n", line.c_str());
            failure = 1;
        }
    }
    std::remove(log.c_str());
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("random_play seed %llu: %.0f s of machine time in %.1f s (%.0fx), %llu runs, %llu ended in quit_game%s\n",
                static_cast<unsigned long long>(o.seed), static_cast<double>(played) / kRetracesPerSecond, wall,
                static_cast<double>(played) / kRetracesPerSecond / wall, static_cast<unsigned long long>(runs),
                static_cast<unsigned long long>(quits), failure ? ": FAILED" : "");
    return failure;
}
