/*
 * Translates SDL keys in three independent, stateless lookups: Alt combinations to host actions,
 * keycodes to PC-98 keys, and Ctrl combinations to control codes. Each gives nullopt for a key
 * that is not its own, so a caller can try them in turn.
 */
#include "host/keys.h"

#include <array>
#include <utility>

namespace pc98::host {

using Key = Machine::Key;

std::optional<HostAction> host_action(const SDL_Keysym& key) {
    if (!(key.mod & KMOD_ALT)) return std::nullopt;
    // Digits by position, so that the presets are under the same fingers on every layout.
    switch (key.scancode) {
        case SDL_SCANCODE_1: return HostAction::Scale1;
        case SDL_SCANCODE_2: return HostAction::Scale2;
        case SDL_SCANCODE_3: return HostAction::Scale3;
        case SDL_SCANCODE_4: return HostAction::Scale4;
        case SDL_SCANCODE_MINUS: case SDL_SCANCODE_KP_MINUS: return HostAction::VolumeDown;
        case SDL_SCANCODE_EQUALS: case SDL_SCANCODE_KP_PLUS: return HostAction::VolumeUp;
        default: break;
    }
    // Letters go by keycode, so they follow the layout's labels, unlike the digits above. Keys
    // already matched by position never get here.
    switch (key.sym) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return HostAction::ToggleFullscreen;
        case SDLK_a: return HostAction::ToggleAspect;
        case SDLK_m: return HostAction::ToggleMute;
        case SDLK_f: return HostAction::FastForward;
        case SDLK_s: return HostAction::Screenshot;
        default: return std::nullopt;
    }
}

std::optional<Key> pc98_key(SDL_Keycode sym) {
    static constexpr std::array<std::pair<SDL_Keycode, Key>, 30> kKeys = {{
        {SDLK_ESCAPE, Key::Esc}, {SDLK_RETURN, Key::Return}, {SDLK_KP_ENTER, Key::Return},
        {SDLK_BACKSPACE, Key::Bs}, {SDLK_TAB, Key::Tab},
        {SDLK_UP, Key::Up}, {SDLK_DOWN, Key::Down}, {SDLK_LEFT, Key::Left}, {SDLK_RIGHT, Key::Right},
        {SDLK_INSERT, Key::Ins}, {SDLK_DELETE, Key::Del}, {SDLK_HOME, Key::Home}, {SDLK_END, Key::Help},
        {SDLK_PAGEDOWN, Key::RollUp}, {SDLK_PAGEUP, Key::RollDown},
        {SDLK_F1, Key::F1}, {SDLK_F2, Key::F2}, {SDLK_F3, Key::F3}, {SDLK_F4, Key::F4}, {SDLK_F5, Key::F5},
        {SDLK_F6, Key::F6}, {SDLK_F7, Key::F7}, {SDLK_F8, Key::F8}, {SDLK_F9, Key::F9}, {SDLK_F10, Key::F10},
        {SDLK_F11, Key::Vf1}, {SDLK_F12, Key::Vf2}, {SDLK_F13, Key::Vf3}, {SDLK_F14, Key::Vf4}, {SDLK_F15, Key::Vf5},
    }};
    // A linear search is enough for 30 entries. Several keys may share a result, as Return and
    // keypad Enter do, but each keycode should appear once because the first match wins.
    for (const auto& [pc, key] : kKeys)
        if (pc == sym) return key;
    return std::nullopt;
}

std::optional<uint8_t> control_code(const SDL_Keysym& key) {
    // Ctrl together with Alt gives nothing, which keeps these codes apart from the Alt
    // combinations of host_action.
    if (!(key.mod & KMOD_CTRL) || (key.mod & KMOD_ALT)) return std::nullopt;
    // Ctrl+A gives 1, Ctrl+C 3 and Ctrl+Z 26. The range test relies on SDL's letter keycodes being
    // consecutive.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<uint8_t>(key.sym - SDLK_a + 1);
    switch (key.sym) {
        // These follow the same ASCII rule as the letters, the character less 0x40: [ is 0x5B and
        // gives 0x1B, the code of ESC.
        case SDLK_LEFTBRACKET: return uint8_t{0x1B};
        case SDLK_BACKSLASH: return uint8_t{0x1C};
        case SDLK_RIGHTBRACKET: return uint8_t{0x1D};
        default: return std::nullopt;
    }
}

}  // namespace pc98::host
