#include "screen/keyboard.h"

#include "machine/machine.h"
#include "screen/mouse.h"
#include "screen/text.h"

namespace game {

std::array<uint8_t, kKeyQueueSize> key_queue{};
uint16_t key_queue_count = 0;
int16_t in_prefix = 0;
int16_t handler_pending = 0;
KeyPollHook key_poll_hook = poll_key;
MousePollHook mouse_poll_hook = poll_mouse;
int16_t key_bar_enabled = 1;

namespace {

constexpr uint8_t kShiftBit = 0x01;

const KeyBar* key_bar = nullptr;
int16_t key_bar_shown_set = 0;

uint8_t dos_console(uint8_t function, uint8_t dl) {
    pc98::Regs r;
    r.set_ah(function);
    r.set_dl(dl);
    pc98::machine().int86(0x21, r);
    return r.al();
}

// The SHIFT translation of a control code or DEL; other codes pass unchanged.
uint8_t translate_shifted(uint8_t code) {
    if (code >= 0x20 && code != kDel) return code;
    if ((shift_state() & kShiftBit) == 0) return code;
    if (code == kDel) return kShiftDel;
    return kShiftTranslation[code] != 0 ? kShiftTranslation[code] : code;
}

uint8_t pop_key() {
    --key_queue_count;
    return key_queue[key_queue_count];
}

// The byte after a function-key prefix: from the queue if it holds one, else from MS-DOS.
uint8_t next_byte() { return key_queue_count != 0 ? pop_key() : dos_console(0x07, 0); }

}  // namespace

int16_t push_key(uint16_t code) {
    if (code > 0xFF) {
        if (key_queue_count >= kKeyQueueSize) return 1;
        key_queue[key_queue_count++] = static_cast<uint8_t>(code);
        code = static_cast<uint16_t>(code >> 8);
    }
    // A two-byte code meeting one free entry keeps its low byte there; the high byte is refused.
    if (key_queue_count >= kKeyQueueSize) return 1;
    key_queue[key_queue_count++] = static_cast<uint8_t>(code);
    return 0;
}

int16_t poll_console_key() {
    const uint8_t read = dos_console(0x06, 0xFF);
    if (read == 0) return -1;
    const uint8_t code = translate_shifted(read);
    push_key(code);
    if (code == kFunctionKeyPrefix) {
        // The pair is read now, so that a function key without a binding vanishes here.
        in_prefix = 1;
        const uint16_t second = read_key_raw();
        in_prefix = 0;
        if (second == 0) return -1;
        if (second == kHandlerKey) handler_pending = 1;
        else push_key(second);
    }
    return code;
}

int16_t key_available() {
    if (key_queue_count != 0) return 1;
    return poll_console_key() != -1 ? 1 : 0;
}

uint16_t read_key_raw() {
    if (handler_pending) {
        handler_pending = 0;
        return kHandlerKey;
    }
    for (;;) {
        if (key_queue_count != 0) {
            const uint8_t b = pop_key();
            if (b != kFunctionKeyPrefix) return b;
        } else {
            const uint8_t b = dos_console(0x07, 0);
            if (b != kFunctionKeyPrefix) return translate_shifted(b);
        }
        const uint8_t second = next_byte();
        // With a bar of bindings set, a second byte of 41h or above would select its binding;
        // no bar of this game binds a key, so the pair means nothing.
        (void)second;
        if (in_prefix) return 0;
    }
}

uint16_t read_key() {
    const uint16_t c = read_key_raw();
    if (c == kHandlerKey) return c;
    if (sjis_is_lead(static_cast<uint8_t>(c))) {
        const uint16_t second = read_key_raw();
        return static_cast<uint16_t>(((c & 0xFF) << 8) | (second & 0xFF));
    }
    return c;
}

uint16_t poll_key() { return key_available() ? read_key() : 0; }

uint8_t shift_state() {
    pc98::Regs r;
    r.set_ah(0x02);
    pc98::machine().int86(0x18, r);
    return r.al();
}

void set_key_bar(const KeyBar* bar) {
    key_bar = bar;
    key_bar_shown_set = 0;
}

void refresh_key_bar() {
    // Nothing to draw: no bar of this game has labels.
}

uint16_t key_bar_click(int16_t /*x*/, int16_t /*y*/) { return 0; }

void key_bar_reset_shown() { key_bar_shown_set = 0; }

}  // namespace game
