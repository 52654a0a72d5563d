/*
 * Drives a machine from a script and ends the process with status 125 when the run cannot go on.
 * At each retrace the hook runs first, then run_steps executes commands until one has to wait for
 * a later retrace; next_ and waiting_ hold its place in the script. With wall_guard set, a second
 * thread measures real time and may end the process itself. It reaches the machine and the child
 * program through the atomics machine_ and child_, which are set from the program's side.
 */
#include "host/headless_host.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "host/dump.h"
#include "host/link.h"
#include "machine/cp932.h"
#include "machine/machine.h"
#include "machine/renderer.h"

namespace pc98::host {

namespace {
// Retraces a click or a key takes before the next command runs, so that two clicks in a row
// are two clicks to the program (the driver holds each press down for 8 retraces).
constexpr int64_t kClickRetraces = 10;
constexpr int64_t kKeyRetraces = 1;
}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
    if (!options_.dump_dir.empty()) {
        sound_log_ = std::fopen((options_.dump_dir + "/sound.log").c_str(), "w");
        if (!sound_log_) std::fprintf(stderr, "pc98: cannot write %s/sound.log\n", options_.dump_dir.c_str());
    }
    // Started last, since the guard thread reads sound_log_ without a lock.
    if (options_.wall_guard) guard_ = std::thread([this] { guard_wall_clock(); });
}

// A headless run goes far faster than real time, so a run still going after its limit in wall
// time is blocked where machine time stands still. It ends as a run that reached its limit does,
// from this thread: the program's own one is blocked and takes no part.
void HeadlessHost::guard_wall_clock() {
    std::unique_lock lock(guard_mutex_);
    const auto limit = std::chrono::nanoseconds(options_.max_ns);
    // The predicate ignores spurious wakeups and also catches a stop set before the wait began.
    // True means the destructor wants the thread to end, false that the limit ran out.
    if (guard_wake_.wait_for(lock, limit, [this] { return guard_stop_; })) return;
    ending_.store(true);  // the program's thread, should it wake, goes no further
    std::fprintf(stderr, "pc98run: the run reached its time limit in wall-clock time; the program is blocked\n");
    if (Machine* m = machine_.load(); m && !options_.dump_dir.empty()) write_dump(m->state(), options_.dump_dir, "failed");
    if (sound_log_) std::fflush(sound_log_);
    // ending_ must be set before this: the killed child's socket closes and wakes
    // run_linked_child, which then sees ending() and pauses instead of carrying on with the
    // program.
    end_child();
    // _exit runs no destructors and flushes no stdio, hence the fflush of the sound log above.
    _exit(125);
}

void HeadlessHost::end_child() {
    // The exchange hands the pid to one caller only, so the guard and a failing program thread
    // cannot both kill and reap it. Zero must not reach kill, where it would mean the whole
    // process group.
    const pid_t pid = child_.exchange(0);
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

HeadlessHost::~HeadlessHost() {
    if (guard_.joinable()) {
        {
            // Set under the mutex so that the notification cannot fall between the guard's check
            // of the flag and its sleep, which would leave join waiting for the full limit.
            const std::lock_guard lock(guard_mutex_);
            guard_stop_ = true;
        }
        guard_wake_.notify_one();
        guard_.join();
    }
    if (sound_log_) std::fclose(sound_log_);
}

void HeadlessHost::wait_until(Machine& m, uint64_t deadline_ns) {
    machine_.store(&m);
    // No real waiting is done: a deadline within the limit returns at once, and one exactly at
    // max_ns still passes.
    if (deadline_ns > options_.max_ns) fail(m, "the run reached its time limit");
}

void HeadlessHost::on_retrace(Machine& m) {
    machine_.store(&m);
    if (hook_) hook_(m);
    run_steps(m);
}

bool HeadlessHost::screen_shows(const Machine& m, const std::string& text) {
    const MachineState& s = m.state();
    const auto offsets = displayed_row_offsets(s);
    constexpr size_t kRowBytes = 2 * kTextColumns;
    // A miss is remembered for one command only, since the next `until` looks for another text. At
    // SIZE_MAX no command matches and the rows are read afresh.
    bool changed = unmatched_for_ != next_;
    for (size_t r = 0; r < offsets.size(); ++r) {
        // A row may run past the end of the plane; text_rows wraps it the same way.
        const size_t first = std::min<size_t>(kRowBytes, kTextPlaneBytes - offsets[r]);
        // The row is compared in two pieces: with 100 bytes left before the end of the plane, 100
        // come from its offset and the rest from the plane's start.
        uint8_t* seen = &unmatched_codes_[r * kRowBytes];
        if (std::memcmp(seen, &s.text[offsets[r]], first) != 0 ||
            std::memcmp(seen + first, &s.text[0], kRowBytes - first) != 0) {
            std::memcpy(seen, &s.text[offsets[r]], first);
            std::memcpy(seen + first, &s.text[0], kRowBytes - first);
            changed = true;
        }
    }
    if (!changed) return false;
    for (const std::string& row : text_rows(s))
        if (row.find(text) != std::string::npos) {
            unmatched_for_ = SIZE_MAX;
            return true;
        }
    // Remembers the miss, so that the same command returns early while the codes stay as they are.
    unmatched_for_ = next_;
    return false;
}

void HeadlessHost::run_steps(Machine& m) {
    using K = Command::Kind;
    // A count of 10 skips nine retraces and goes on at the tenth; a count of 1 goes on at the very
    // next one.
    if (waiting_ > 0 && --waiting_ > 0) return;
    // Commands that break out of the switch run one after another within the same retrace. Those
    // that return step next_ forward themselves, except an unmet `until`, which has to be tried
    // again.
    while (next_ < options_.script.commands.size()) {
        const Command& c = options_.script.commands[next_];
        switch (c.kind) {
            case K::Wait:
                ++next_;
                if (c.x > 0) {
                    waiting_ = c.x;  // counted down from the next retrace on
                    return;
                }
                continue;
            case K::Until:
                if (!screen_shows(m, c.text)) return;  // look again next retrace
                break;
            case K::Move: m.mouse_move(c.x, c.y); break;
            case K::Press:
                m.mouse_move(c.x, c.y);
                m.mouse_button(c.right ? 1 : 0, true);
                break;
            case K::Release: m.mouse_button(c.right ? 1 : 0, false); break;
            case K::Click:
                m.mouse_move(c.x, c.y);
                m.mouse_button(c.right ? 1 : 0, true);
                m.mouse_button(c.right ? 1 : 0, false);
                ++next_;
                waiting_ = kClickRetraces;
                return;
            case K::Key:
                m.key_press(c.key, c.shift, c.ctrl, true);
                ++next_;
                waiting_ = kKeyRetraces;
                return;
            case K::Type: {
                const auto bytes = utf8_to_cp932(c.text);
                // fail never returns, so bytes holds a value from here on.
                if (!bytes) fail(m, "type: the text has a character Shift-JIS cannot hold");
                m.key_bytes(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
                ++next_;
                waiting_ = kKeyRetraces;
                return;
            }
            case K::Shot:
                if (!options_.dump_dir.empty() && !write_dump(m.state(), options_.dump_dir, c.text))
                    fail(m, "shot: cannot write " + options_.dump_dir + "/" + c.text);
                break;
            case K::Expect: {
                const std::string row = text_rows(m.state())[static_cast<size_t>(c.x)];
                if (row.find(c.text) == std::string::npos)
                    fail(m, "expect: row " + std::to_string(c.x) + " does not contain \"" + c.text + "\"; it reads \"" +
                                row + "\"");
                break;
            }
            case K::Close:
                ++next_;
                m.state().closed = 1;
                return;
        }
        ++next_;
    }
}

// The script line reported is that of next_, so a command must fail before next_ moves past it.
void HeadlessHost::fail(Machine& m, const std::string& why) {
    std::string where;
    if (next_ < options_.script.commands.size())
        where = " (script line " + std::to_string(options_.script.commands[next_].line) + ")";
    std::fprintf(stderr, "pc98run: %s%s at retrace %llu\n", why.c_str(), where.c_str(),
                 static_cast<unsigned long long>(m.retraces()));
    // The child shares the machine's state mapping, so it is ended before the dump and cannot
    // change the state while it is written.
    end_child();
    if (!options_.dump_dir.empty()) write_dump(m.state(), options_.dump_dir, "failed");
    exited_ = true;
    if (sound_log_) std::fflush(sound_log_);
    _exit(125);
}

void HeadlessHost::on_sound(Machine& m, SoundEvent event, std::string_view name, std::string_view) {
    if (!sound_log_) return;
    const char* what = event == SoundEvent::Stop ? "stop" : "play";
    const char* tail = event == SoundEvent::PlayAccepted ? " accepted" : event == SoundEvent::PlayRefused ? " refused" : "";
    std::fprintf(sound_log_, "%llu %s %.*s%s\n", static_cast<unsigned long long>(m.retraces()), what,
                 static_cast<int>(name.size()), name.data(), tail);
    // Flushed line by line, so the log is complete up to the last event even if the process is
    // killed.
    std::fflush(sound_log_);
}

int HeadlessHost::exec(Machine& m, std::string_view name, const std::vector<std::string>& args) {
    return exec_program(m, name, args);
}

void HeadlessHost::on_exit(Machine& m, int) {
    machine_.store(nullptr);  // the machine goes before its host
    // A second call finds exited_ set and leaves the first exit dump as it is.
    if (exited_) return;
    exited_ = true;
    if (!options_.dump_dir.empty()) write_dump(m.state(), options_.dump_dir, "exit");
}

}  // namespace pc98::host
