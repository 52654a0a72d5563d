/*
 * Turns SDL controller events and polled stick positions into queued buttons and keys and into
 * pointer motion. Button events go straight from handle() into the InputQueue, while move() polls
 * the sticks and d-pads, merges the open pads into one deflection and passes it to
 * PointerMotion::step. One PointerMotion serves all pads, so they share a single speed ramp and a
 * single pair of pixel remainders.
 */
#include "host/gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "machine/types.h"

namespace pc98::host {

Point PointerMotion::step(double x, double y, double seconds) {
    const auto shape = [](double v) {
        const double a = std::abs(v);
        if (a < kDeadZone) return 0.0;
        // Rescaled so that motion starts from zero at the edge of the dead zone instead of
        // jumping: a push of 0.6 gives t = 0.4 / 0.8 = 0.5, squared 0.25.
        const double t = std::min(1.0, (a - kDeadZone) / (1 - kDeadZone));
        return std::copysign(t * t, v);
    };
    const double sx = shape(x), sy = shape(y);
    if (sx == 0 && sy == 0) {
        stop();
        return {};
    }
    held_ += seconds;
    // Halfway up the ramp, at 0.4 s, this is 160 + 560 * 0.5 = 440. Both axes share held_, so a
    // change of direction keeps the speed reached.
    const double speed = kSlow + (kFast - kSlow) * std::min(1.0, held_ / kRampSeconds);
    rest_x_ += sx * speed * seconds;
    rest_y_ += sy * speed * seconds;
    // Truncation treats both directions alike: 2.7 moves 2 and keeps 0.7, -2.7 moves -2 and keeps
    // -0.7. Without the remainder, a push worth less than a pixel a step would never move the
    // pointer.
    const Point p{static_cast<int>(std::trunc(rest_x_)), static_cast<int>(std::trunc(rest_y_))};
    rest_x_ -= p.x;
    rest_y_ -= p.y;
    return p;
}

void PointerMotion::stop() {
    held_ = 0;
    rest_x_ = rest_y_ = 0;
}

Gamepads::Gamepads() {
    // Without the subsystem (no joystick support in this SDL) there are simply no gamepads.
    available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(const SDL_Event& e, InputQueue& input, Point pointer) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                // An added event carries a device index but a removed one an instance id, so the
                // map is keyed by the instance id.
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);  // already open
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: input.button(0, down, pointer); break;
                case SDL_CONTROLLER_BUTTON_B: input.button(1, down, pointer); break;
                case SDL_CONTROLLER_BUTTON_START:
                    if (down) input.key(Machine::Key::Esc, false, false);
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    if (down) input.key(Machine::Key::Return, false, false);
                    break;
                default: break;
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: return true;  // read at the retrace
        default: return false;
    }
}

std::optional<Point> Gamepads::move(Point pointer, uint64_t real_ns) {
    // The first call has no earlier time and counts as 0 seconds. The cap keeps a stall from
    // throwing the pointer across the screen: at full speed 0.1 s is 72 pixels.
    const double seconds = last_ns_ ? std::min(0.1, static_cast<double>(real_ns - last_ns_) / 1e9) : 0;
    last_ns_ = real_ns;
    if (pads_.empty()) return std::nullopt;
    // The strongest push of any pad's left stick and d-pad, each direction on its own.
    double x = 0, y = 0;
    for (const auto& entry : pads_) {
        SDL_GameController* pad = entry.second;  // clang 14 cannot capture a structured binding
        const auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(pad, a) / 32767.0; };
        const auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad, b) != 0; };
        const double px = std::clamp(axis(SDL_CONTROLLER_AXIS_LEFTX) + button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                                         button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), -1.0, 1.0);
        const double py = std::clamp(axis(SDL_CONTROLLER_AXIS_LEFTY) + button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) -
                                         button(SDL_CONTROLLER_BUTTON_DPAD_UP), -1.0, 1.0);
        if (std::abs(px) > std::abs(x)) x = px;
        if (std::abs(py) > std::abs(y)) y = py;
    }
    const Point d = motion_.step(x, y, seconds);
    if (d.x == 0 && d.y == 0) return std::nullopt;
    const Point p{std::clamp(pointer.x + d.x, 0, kScreenWidth - 1), std::clamp(pointer.y + d.y, 0, kScreenHeight - 1)};
    // A push against the screen's edge clamps back to the same point and counts as no move.
    if (p == pointer) return std::nullopt;
    return p;
}

}  // namespace pc98::host
