// The keyboard layer: keys read from MS-DOS without blocking, SHIFT translations of control
// keys, Shift-JIS pairs joined into one code, and a push-back key queue through which other
// layers inject keys (a right click becomes a window's cancel key, a region types a string).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

// Key codes: a byte 0x00-0xFF, (lead << 8) | trail for a Shift-JIS character, or kHandlerKey.
inline constexpr uint16_t kHandlerKey = 0x200;   // a bound function-key handler is pending
inline constexpr uint8_t kFunctionKeyPrefix = 0xFF;
inline constexpr size_t kKeyQueueSize = 256;

// The push-back queue: a stack, so the last byte pushed is read first.
extern std::array<uint8_t, kKeyQueueSize> key_queue;
extern uint16_t key_queue_count;
extern int16_t in_prefix;        // poll_console_key is reading the second byte of a function key
extern int16_t handler_pending;  // the next read_key_raw returns kHandlerKey

// With SHIFT held, control code c (0x00-0x1F) becomes kShiftTranslation[c] when that is non-zero.
inline constexpr std::array<uint8_t, 32> kShiftTranslation = {
    0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0x0F, 0, 0, 0, 0x04, 0, 0,
    0, 0, 0x02, 0, 0, 0, 0, 0x11, 0, 0x17, 0x18, 0x10, 0x13, 0x14, 0x15, 0x16,
};
inline constexpr uint8_t kDel = 0x7F, kShiftDel = 0x03;

// The hooks through which the window engine reads keys and the mouse.
using KeyPollHook = uint16_t (*)();
using MousePollHook = void (*)(int16_t* x, int16_t* y, int16_t* left, int16_t* right);
extern KeyPollHook key_poll_hook;      // poll_key
extern MousePollHook mouse_poll_hook;  // poll_mouse

// 0 on success, 1 when the queue was full. A two-byte code pushes its low byte first, so that
// read_key gets the character back.
int16_t push_key(uint16_t code);
// A key waiting at the console (also pushed into the queue: a look-ahead), or -1.
int16_t poll_console_key();
int16_t key_available();
// Blocks until a byte arrives; 0 only for a function-key pair read while in_prefix is set.
uint16_t read_key_raw();
uint16_t read_key();
// The default key poll hook: a key code, or 0 when none is waiting.
uint16_t poll_key();
// The keyboard BIOS's shift status: bit 0 SHIFT, bit 4 CTRL.
uint8_t shift_state();

// A function-key bar description. No window of this game sets one, so only its address is kept.
struct KeyBar;

// The function-key bar's on/off setting (initially 1).
extern int16_t key_bar_enabled;
void set_key_bar(const KeyBar* bar);
void refresh_key_bar();
// kHandlerKey when the click selected a bound handler, else 0.
uint16_t key_bar_click(int16_t x, int16_t y);
// Marks the bar as not shown, so that the next refresh draws it again.
void key_bar_reset_shown();

}  // namespace game
