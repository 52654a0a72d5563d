// Click regions and input codes: what the window loop gets from the keyboard and the mouse.
#pragma once

#include <cstdint>

#include "screen/keyboard.h"
#include "shell/state/game_state.h"

namespace game {

struct MenuItem;

// A 16-bit code for the window loop: kind in bits 8-11, value in bits 0-7.
using InputCode = uint16_t;

inline constexpr InputCode kCodeNone = 0x000;
inline constexpr InputCode kCodePreviousItem = 0x100;
inline constexpr InputCode kCodeNextItem = 0x101;
inline constexpr InputCode kCodeItemClicked = 0x200;    // + the item's index
inline constexpr InputCode kCodeEditClick = 0x300;      // inside the item under edit
inline constexpr InputCode kCodeEditClickSecond = 0x400;  // on its second part
inline constexpr InputCode kCodeExitKey = 0x500;        // the window's result is already set
inline constexpr InputCode kCodeSpecialKey = 0x600;
inline constexpr InputCode kCodeKeyBar = 0x700;
inline constexpr InputCode kCodeHandler = 0x800;        // the handler is in pending_handler
inline constexpr InputCode kCodeFromWait = 0x2000;      // set by wait_input, removed by the loop
inline constexpr InputCode kCodeAccepted = 0x4000;      // item input: the value is accepted

constexpr uint16_t code_kind(InputCode code) { return static_cast<uint16_t>((code >> 8) & 0x0F); }

// The kinds the window loop acts on.
inline constexpr uint16_t kKindFocusMove = code_kind(kCodePreviousItem);  // low byte 1 next, 0 previous
inline constexpr uint16_t kKindItemClicked = code_kind(kCodeItemClicked);
inline constexpr uint16_t kKindHandler = code_kind(kCodeHandler);

// Key codes the engine itself names.
inline constexpr uint16_t kKeyEsc = 0x1B;
inline constexpr uint16_t kKeyBarHandler = kHandlerKey;  // a bound function-key handler is pending

// A click region: an inclusive pixel rectangle, its click mode in bits 12-13 of x1, a key
// string to inject and a handler to call.
struct Hotspot {
    uint16_t x1;        // bits 0-11 left column, bits 12-13 click mode
    int16_t y1, x2, y2;
    const char* keys;   // zero-terminated key codes, or null
    Handler handler;    // or null
};

inline constexpr uint16_t kClickOnce = 0x0000;         // act on release
inline constexpr uint16_t kClickRepeatDelay = 0x1000;  // act every REGION_REPEAT_DELAY retraces
inline constexpr uint16_t kClickRepeat = 0x2000;       // act on every poll while held (or 0x3000)
inline constexpr uint16_t kClickModeMask = 0x3000;
inline constexpr uint16_t kHotspotXMask = 0x0FFF;

InputCode wait_input();
InputCode key_to_code(uint16_t key);
// `editing` is the item under edit, or null.
InputCode poll_mouse_click(const MenuItem* editing);

}  // namespace game
