// PC keys to PC-98 keys, control codes and the host's own Alt keys.
#include "host/keys.h"

#include <gtest/gtest.h>

namespace pc98::host {
namespace {

using Key = Machine::Key;

// The key's position on a US keyboard (without a video subsystem SDL knows no keymap).
SDL_Scancode us_scancode(SDL_Keycode sym) {
    // Digits, signs and the keypad plus get a real position; other keys, such as letters and
    // Return, get UNKNOWN, so a case with one of those can be told apart by its sym and modifiers
    // alone. A new case for a key that is matched by position needs its line here.
    switch (sym) {
        case SDLK_1: return SDL_SCANCODE_1;
        case SDLK_3: return SDL_SCANCODE_3;
        case SDLK_4: return SDL_SCANCODE_4;
        case SDLK_MINUS: return SDL_SCANCODE_MINUS;
        case SDLK_EQUALS: return SDL_SCANCODE_EQUALS;
        case SDLK_KP_PLUS: return SDL_SCANCODE_KP_PLUS;
        default: return SDL_SCANCODE_UNKNOWN;
    }
}

// Value-initialised, so the fields not set below are zero.
SDL_Keysym keysym(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = sym;
    k.scancode = us_scancode(sym);
    k.mod = mod;
    return k;
}

struct KeyCase {
    SDL_Keycode sym;
    Key want;
};

// The page keys cross over by name: PageDown is expected as RollUp and PageUp as RollDown. End
// stands in for Help, and F11 to F15 for Vf1 to Vf5.
constexpr KeyCase kKeys[] = {
    {SDLK_ESCAPE, Key::Esc},      {SDLK_RETURN, Key::Return},   {SDLK_KP_ENTER, Key::Return},
    {SDLK_BACKSPACE, Key::Bs},    {SDLK_TAB, Key::Tab},         {SDLK_UP, Key::Up},
    {SDLK_DOWN, Key::Down},       {SDLK_LEFT, Key::Left},       {SDLK_RIGHT, Key::Right},
    {SDLK_INSERT, Key::Ins},      {SDLK_DELETE, Key::Del},      {SDLK_HOME, Key::Home},
    {SDLK_END, Key::Help},        {SDLK_PAGEDOWN, Key::RollUp}, {SDLK_PAGEUP, Key::RollDown},
    {SDLK_F1, Key::F1},           {SDLK_F5, Key::F5},           {SDLK_F10, Key::F10},
    {SDLK_F11, Key::Vf1},         {SDLK_F12, Key::Vf2},         {SDLK_F13, Key::Vf3},
    {SDLK_F14, Key::Vf4},         {SDLK_F15, Key::Vf5},
};

TEST(Pc98Key, EveryMappedKey) {
    for (const KeyCase& c : kKeys) {
        const auto k = pc98_key(c.sym);
        // ASSERT rather than EXPECT, since the next line dereferences the optional; the first
        // unmapped key ends the test and leaves the later rows unchecked.
        ASSERT_TRUE(k.has_value()) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(*k, c.want) << SDL_GetKeyName(c.sym);
    }
}

TEST(Pc98Key, TypedCharactersAndUnknownKeysAreNotKeys) {
    // F16 is the first function key past the mapped ones, which end at F15.
    for (SDL_Keycode sym : {SDLK_a, SDLK_SPACE, SDLK_1, SDLK_F16, SDLK_LSHIFT, SDLK_PRINTSCREEN})
        EXPECT_FALSE(pc98_key(sym).has_value()) << SDL_GetKeyName(sym);
}

struct ActionCase {
    SDL_Keycode sym;
    uint16_t mod;
    // Empty when the host must leave the key alone.
    std::optional<HostAction> want;
};

// Either Alt key counts, and Shift held along with it does not spoil the match. Alt+B stands for
// an Alt key that the host has no use for.
const ActionCase kActions[] = {
    {SDLK_RETURN, KMOD_LALT, HostAction::ToggleFullscreen},
    {SDLK_KP_ENTER, KMOD_RALT, HostAction::ToggleFullscreen},
    {SDLK_1, KMOD_LALT, HostAction::Scale1},
    {SDLK_4, KMOD_LALT | KMOD_SHIFT, HostAction::Scale4},
    {SDLK_a, KMOD_LALT, HostAction::ToggleAspect},
    {SDLK_m, KMOD_RALT, HostAction::ToggleMute},
    {SDLK_MINUS, KMOD_LALT, HostAction::VolumeDown},
    {SDLK_EQUALS, KMOD_LALT, HostAction::VolumeUp},
    {SDLK_KP_PLUS, KMOD_LALT, HostAction::VolumeUp},
    {SDLK_f, KMOD_LALT, HostAction::FastForward},
    {SDLK_s, KMOD_RALT, HostAction::Screenshot},
    // Without Alt these belong to the program.
    {SDLK_RETURN, KMOD_NONE, std::nullopt},
    {SDLK_3, KMOD_CTRL, std::nullopt},
    {SDLK_a, KMOD_NONE, std::nullopt},
    {SDLK_f, KMOD_NONE, std::nullopt},
    {SDLK_s, KMOD_SHIFT, std::nullopt},
    {SDLK_b, KMOD_LALT, std::nullopt},
};

TEST(HostAction, AltKeysOfTheHost) {
    for (const ActionCase& c : kActions)
        EXPECT_EQ(host_action(keysym(c.sym, c.mod)), c.want) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
}

TEST(ControlCode, CtrlLettersAndBrackets) {
    // The code is the low five bits of the character: 'a' is 0x61 and gives 0x01, 'z' is 0x7A and
    // gives 0x1A, with or without Shift.
    EXPECT_EQ(control_code(keysym(SDLK_a, KMOD_LCTRL)), uint8_t{0x01});
    EXPECT_EQ(control_code(keysym(SDLK_c, KMOD_RCTRL)), uint8_t{0x03});
    EXPECT_EQ(control_code(keysym(SDLK_z, KMOD_LCTRL | KMOD_SHIFT)), uint8_t{0x1A});
    // '[' is 0x5B, which gives 0x1B, the code of Escape.
    EXPECT_EQ(control_code(keysym(SDLK_LEFTBRACKET, KMOD_LCTRL)), uint8_t{0x1B});
    EXPECT_EQ(control_code(keysym(SDLK_c)), std::nullopt);
    // Alt held as well cancels the control code, and a digit has none even with Ctrl.
    EXPECT_EQ(control_code(keysym(SDLK_c, KMOD_LCTRL | KMOD_LALT)), std::nullopt);
    EXPECT_EQ(control_code(keysym(SDLK_1, KMOD_LCTRL)), std::nullopt);
}

}  // namespace
}  // namespace pc98::host
