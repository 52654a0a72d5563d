// ROM services: the CRT BIOS (INT 18h) and the timer BIOS (INT 1Ch).
#include <algorithm>

#include "machine/font_rom.h"
#include "machine/machine.h"

namespace pc98 {

void font_pattern(uint16_t code, std::span<uint8_t, 34> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    std::span<const uint8_t> glyph;
    if ((code & 0xFF00) == 0x8000) glyph = font::ank(static_cast<uint8_t>(code));  // 80xxh: single-byte code xx
    else if (font::is_half_width(code)) glyph = font::half_width(code);
    else glyph = font::kanji(code);
    // The pattern's size first: its width, then its height, in units of 8 pixels.
    out[0] = glyph.size() == font::kAnkPatternBytes ? 0x01 : 0x02;
    out[1] = 0x02;
    std::copy(glyph.begin(), glyph.end(), out.begin() + 2);
}

void Machine::crt_bios(Regs& r) {
    CrtState& crt = state_->crt;
    switch (r.ah()) {
        case 0x02:  // shift-key state
            note_poll();
            r.set_al(static_cast<uint8_t>(state_->keyboard.shift | state_->keyboard.scripted_shift));
            break;
        case 0x0C: crt.text_display_on = 1; break;
        case 0x0D: crt.text_display_on = 0; break;
        case 0x0E:  // one display area from offset DX
            crt.area_count = 1;
            crt.area_start = {r.dx, 0, 0, 0};
            crt.area_lines = {25, 0, 0, 0};
            break;
        case 0x0F: {  // display areas from the table at BX:CX, DL areas from number DH
            const FarPtr table = r.bx_cx();
            const unsigned first = r.dh(), count = r.dl();
            for (unsigned i = 0; i < count && first + i < crt.area_start.size(); ++i) {
                crt.area_start[first + i] = read16(table + static_cast<uint16_t>(4 * i));
                crt.area_lines[first + i] = read16(table + static_cast<uint16_t>(4 * i + 2));
            }
            crt.area_count = static_cast<uint8_t>(std::min<unsigned>(first + count, 4));
            break;
        }
        case 0x14: {  // font pattern of DX into BX:CX
            std::array<uint8_t, 34> pattern;
            font_pattern(r.dx, pattern);
            const size_t n = pattern[0] == 0x01 ? 18 : 34;
            write_block(r.bx_cx(), std::span<const uint8_t>(pattern).first(n));
            break;
        }
        case 0x40: state_->graphics.display_on = 1; break;
        case 0x41: state_->graphics.display_on = 0; break;
        default: break;
    }
}

void Machine::timer_bios(Regs& r) {
    if (r.ah() != 0x02) return;
    // One-shot interval: the routine at ES:BX runs once after CX x 10 ms, through vector 07h.
    set_vector(0x07, r.es_bx());
    state_->clock.timer_pending = 1;
    state_->clock.timer_due_ns = state_->clock.now_ns + uint64_t{r.cx} * kTimerUnitNs;
}

}  // namespace pc98
