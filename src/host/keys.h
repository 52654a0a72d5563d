// PC keys as the window host gives them to the machine: PC-98 keys, control codes, and the
// host's own Alt combinations (window and sound controls, never seen by the program).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "machine/machine.h"

namespace pc98::host {

enum class HostAction : uint8_t {
    ToggleFullscreen,  // Alt+Enter
    Scale1, Scale2, Scale3, Scale4,  // Alt+1 .. Alt+4
    ToggleAspect,      // Alt+A
    ToggleMute,        // Alt+M
    VolumeDown,        // Alt+minus
    VolumeUp,          // Alt+plus (the = key)
    FastForward,       // Alt+F, while held
    Screenshot,        // Alt+S
};

// The host's action for a key pressed with Alt held, if it is one of ours.
std::optional<HostAction> host_action(const SDL_Keysym& key);

// The PC-98 key a PC key stands for: Esc, Return, BS, Tab, the cursor keys, Ins, Del,
// Home as HOME/CLR, End as HELP, Page Down as ROLL UP, Page Up as ROLL DOWN, F1-F10 as f1-f10,
// F11-F15 as vf1-vf5.
std::optional<Machine::Key> pc98_key(SDL_Keycode sym);

// The control code typed by CTRL and a letter (or [ \ ]), which no text input event carries.
std::optional<uint8_t> control_code(const SDL_Keysym& key);

}  // namespace pc98::host
