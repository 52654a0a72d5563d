// Lines, circles and paint of the graphics ROM.
#include "machine/lio.h"

namespace pc98::lio {

void gpset(Machine& m, Regs& r) {
    plot(m, static_cast<int16_t>(m.read16(r.ds_bx())), static_cast<int16_t>(m.read16(r.ds_bx() + 2)),
         m.read8(r.ds_bx() + 4) & 15);
    r.set_ah(0);
}

void gline(Machine&, Regs& r) { r.set_ah(0); }
void gcircle(Machine&, Regs& r) { r.set_ah(0); }
void gpaint1(Machine&, Regs& r) { r.set_ah(0); }
void gpaint2(Machine&, Regs& r) { r.set_ah(0); }

}  // namespace pc98::lio
