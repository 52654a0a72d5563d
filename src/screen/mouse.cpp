#include "screen/mouse.h"

#include "machine/machine.h"

namespace game {

int16_t driver_present = 0;
int16_t pointer_shown = 0;
int16_t mask_dialect = 0;

namespace {

pc98::Regs call_driver(uint16_t function, uint16_t bx = 0) {
    pc98::Regs r;
    r.ax = function;
    r.bx = bx;
    pc98::machine().int86(0x33, r);
    return r;
}

}  // namespace

int16_t init_mouse() {
    pc98::Machine& m = pc98::machine();
    if (m.vector(0x33) == m.vector(0x3F)) return 0;
    driver_present = static_cast<int16_t>(call_driver(0x00).ax);
    if (driver_present == 0) return 0;
    if (call_driver(0x03).ax == 3) {
        mask_dialect = 1;
        call_driver(0xFF, 7);
    } else {
        mask_dialect = 0;
    }
    return driver_present;
}

void show_pointer() {
    if (!driver_present || pointer_shown) return;
    call_driver(0x01);
    pointer_shown = 1;
}

void hide_pointer() {
    if (!driver_present || !pointer_shown) return;
    call_driver(0x02);
    pointer_shown = 0;
}

void shutdown_mouse() {
    if (driver_present) hide_pointer();
}

}  // namespace game
