/*
 * Talks to the resident INT 33h driver through one shared register block, which carries arguments
 * in and results out. init_mouse must come first: until it finds a driver, the show, hide, read
 * and shape routines return without calling it, and position and buttons read as zero. It also
 * finds out how the driver reports buttons, and read_mouse decodes them accordingly.
 */
#include "screen/mouse.h"

#include "machine/machine.h"

namespace game {

int16_t driver_present = 0;
int16_t pointer_shown = 0;
int16_t mask_dialect = 0;
pc98::Regs mouse_regs{};

namespace {

constexpr uint8_t kMouseInterrupt = 0x33;
constexpr uint8_t kUnusedInterrupt = 0x3F;  // holds the same address as 33h when no driver is loaded
enum : uint16_t { kReset = 0x00, kShow = 0x01, kHide = 0x02, kState = 0x03, kSetShape = 0x09, kMaskSetup = 0xFF };

// The pattern buffer in memory the driver reads, one per machine.
pc98::FarPtr pattern_buffer() {
    return pc98::machine().alloc_conventional_once(&mouse_regs, sizeof(PointerPattern));
}

}  // namespace

// Only AX is loaded here; the other registers still hold what the previous call left unless the
// caller sets them.
void call_mouse_driver(uint16_t function) {
    mouse_regs.ax = function;
    pc98::machine().int86(kMouseInterrupt, mouse_regs);
}

int16_t init_mouse() {
    const pc98::Machine& m = pc98::machine();
    // Calling INT 33h without a driver would run whatever the shared address holds, so this test
    // comes before the first call.
    if (m.vector(kMouseInterrupt) == m.vector(kUnusedInterrupt)) return 0;
    call_mouse_driver(kReset);
    // Must be set before the shape call below, which returns at once while it is 0.
    driver_present = static_cast<int16_t>(mouse_regs.ax);
    if (driver_present == 0) return 0;
    call_mouse_driver(kState);
    if (mouse_regs.ax == kState) {  // AX left alone: the bit-mask dialect
        mask_dialect = 1;
        // Loaded after the state call, because that call returns the buttons in BX.
        mouse_regs.bx = 7;
        call_mouse_driver(kMaskSetup);
    } else {
        mask_dialect = 0;
        set_pointer_shape(kArrowHotX, kArrowHotY, kArrowPointer);
    }
    return driver_present;
}

// The driver's show counter stays at shown or hidden: show and hide reach it strictly alternating.
void show_pointer() {
    if (!driver_present || pointer_shown) return;
    call_mouse_driver(kShow);
    pointer_shown = 1;
}

void hide_pointer() {
    if (!driver_present || !pointer_shown) return;
    call_mouse_driver(kHide);
    pointer_shown = 0;
}

void read_mouse(int16_t* x, int16_t* y, int16_t* left, int16_t* right) {
    if (!driver_present) {
        *x = *y = *left = *right = 0;
        return;
    }
    call_mouse_driver(kState);
    *x = static_cast<int16_t>(mouse_regs.cx);
    *y = static_cast<int16_t>(mouse_regs.dx);
    // A pressed button reads as 1 (left) or 2 (right) in this dialect, but as -1 when the other
    // gives FFFFh, so callers must test for non-zero.
    if (mask_dialect) {
        *left = static_cast<int16_t>(mouse_regs.bx & 1);
        *right = static_cast<int16_t>(mouse_regs.bx & 2);
    } else {
        // Any non-zero word means pressed (the driver gives FFFFh).
        *left = static_cast<int16_t>(mouse_regs.ax);
        *right = static_cast<int16_t>(mouse_regs.bx);
    }
}

uint16_t set_pointer_shape(int16_t hot_x, int16_t hot_y, pc98::FarPtr pattern) {
    if (!driver_present) return 0;
    mouse_regs.bx = static_cast<uint16_t>(hot_x);
    mouse_regs.cx = static_cast<uint16_t>(hot_y);
    mouse_regs.es = pattern.seg;
    mouse_regs.dx = pattern.off;
    call_mouse_driver(kSetShape);
    return mouse_regs.ax;
}

uint16_t set_pointer_shape(int16_t hot_x, int16_t hot_y, const PointerPattern& pattern) {
    if (!driver_present) return 0;
    pc98::Machine& m = pc98::machine();
    const pc98::FarPtr buffer = pattern_buffer();
    // Copied on each call, because all patterns share the one 64-byte buffer.
    for (size_t i = 0; i < pattern.size(); ++i) m.write16(buffer + static_cast<uint16_t>(2 * i), pattern[i]);
    return set_pointer_shape(hot_x, hot_y, buffer);
}

void shutdown_mouse() {
    // driver_present stays set, so a later show_pointer would still reach the driver.
    if (driver_present) hide_pointer();
}

void poll_mouse(int16_t* x, int16_t* y, int16_t* left, int16_t* right) { read_mouse(x, y, left, right); }

}  // namespace game
