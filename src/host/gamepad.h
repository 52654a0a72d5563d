// Game controllers (SDL's game controller API), hot-plugged: the left stick and the d-pad move
// the pointer smoothly, faster the longer they are held; A is the left button, B the right,
// Start is ESC and either shoulder button RETURN (a page turned). Everything goes through the
// window's input queue, so it reaches the machine at retraces and is recorded like the mouse.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>

#include "host/input_queue.h"
#include "host/view.h"

namespace pc98::host {

// The pointer's motion for a stick or d-pad held at (x, y), each -1..1: pixels a second grow
// from kSlow to kFast over kRampSeconds of steady motion, the deflection squared for fine control.
class PointerMotion {
public:
    static constexpr double kSlow = 160, kFast = 720, kRampSeconds = 0.8;
    static constexpr double kDeadZone = 0.2;   // of a stick's travel: a stick at rest drifts a little

    // The motion over `seconds`, in frame pixels (fractions kept for the next step).
    Point step(double x, double y, double seconds);
    void stop();

private:
    double held_ = 0;        // seconds of motion so far
    double rest_x_ = 0, rest_y_ = 0;
};

class Gamepads {
public:
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes a controller event (added, removed, buttons); true when it was one.
    bool handle(const SDL_Event& e, InputQueue& input, Point pointer);
    // Once a retrace: the pointer moved from `pointer` by the sticks and d-pads, `real_ns` the
    // host's monotonic time. Returns the new position when it moved.
    std::optional<Point> move(Point pointer, uint64_t real_ns);

private:
    bool available_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    PointerMotion motion_;
    uint64_t last_ns_ = 0;
};

}  // namespace pc98::host
