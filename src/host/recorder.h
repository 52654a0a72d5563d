// A session in the window written down as a harness script as it happens: the player's input,
// timed in retraces from the start, so that `pc98run --headless --script FILE` replays it to
// the same screens. Each line is flushed when written, so a crash keeps what came before.
//
// The window host hands input to the machine at retraces only and the recording names the
// retrace of each: `wait N` between them, `move`, `press` and `release` at no cost, a key or a
// typed character one retrace each, as the harness runs them. The host gives the machine at most
// one key a retrace, so the two agree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "machine/host.h"
#include "machine/machine.h"

namespace pc98::host {

class Recorder {
public:
    // Writes to `path` (created or emptied); null, after a line on standard error, when it cannot.
    static std::unique_ptr<Recorder> open(const std::string& path, std::string_view program);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The machine's time of day at power-on, in hundredths: the first command of the script.
    void start(uint32_t start_centis);

    // Each at retrace `at` (the machine's retrace count when the host hands the input over).
    void move(uint64_t at, int x, int y);
    void press(uint64_t at, int x, int y, bool right);
    void release(uint64_t at, bool right);
    void key(uint64_t at, Machine::Key k, bool shift, bool ctrl);
    // One typed character, Shift-JIS (one or two bytes).
    void character(uint64_t at, std::string_view sjis);
    void shot(uint64_t at, std::string_view name);
    void close(uint64_t at);
    // A sound-driver request, as a comment in the sound log's form.
    void sound(uint64_t at, SoundEvent event, std::string_view name);

private:
    explicit Recorder(std::FILE* f) : file_(f) {}
    void at(uint64_t retrace);
    void line(const std::string& text);

    std::FILE* file_;
    bool started_ = false;
    uint64_t next_ = 1;        // the retrace at which the replay runs the next command
    int x_ = -1, y_ = -1;      // the pointer as the replay has it
};

}  // namespace pc98::host
