// The window host: the frame in an SDL window on the real clock, PC keys and the mouse mapped
// to the PC-98's, and the audio device playing the sound driver's music and the buzzer.
//
// The frame is scaled with nearest-neighbour sampling at an integer scale and letterboxed in a
// window of any size; the host's own keys (Alt+Enter, Alt+1..4, Alt+A, Alt+F, Alt+S, Alt+M,
// Alt+-/+) never reach the program. Input (keyboard, mouse, game controllers) reaches the machine
// at vertical retraces only, as the harness hands over a script's, so a session recorded with
// PC98_RECORD replays headless to the same screens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/view.h"
#include "machine/host.h"

namespace pc98::host {

struct WindowOptions {
    int scale = 2;                  // window size at start: 1-4 times 640x400
    Aspect aspect = Aspect::Square;
    bool fullscreen = false;
    int volume = 100;               // percent
    bool muted = false;
    std::string program = "pc98";   // the program's name, for the title
    std::string record;             // PC98_RECORD: the file the session is recorded to
};

// PC98_SCALE=1..4, PC98_ASPECT=4:3 (or 1:1), PC98_FULLSCREEN=1, PC98_VOLUME=0..100,
// PC98_MUTE=1, PC98_RECORD=FILE; a value out of range leaves the default and says so on standard error.
WindowOptions window_options_from_env();

class WindowHost : public Host {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // Null when no window can be opened (no display). Without an audio device the window
    // still opens, silent, after one line on standard error.
    static std::unique_ptr<WindowHost> open(const WindowOptions& options = window_options_from_env());
    explicit WindowHost(Passkey);  // through open() only
    ~WindowHost() override;

    void wait_until(Machine& m, uint64_t deadline_ns) override;
    void on_retrace(Machine& m) override;
    void on_sound(Machine& m, SoundEvent event, std::string_view name, std::string_view path) override;
    int exec(Machine& m, std::string_view name, const std::vector<std::string>& args) override;
    void while_child_silent(Machine& m) override;
    void on_exit(Machine& m, int status) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc98::host
