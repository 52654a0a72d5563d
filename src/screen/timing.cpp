/*
 * Waits on the vertical retrace and runs a repeating interval timer through interrupt handlers
 * installed in the machine, and wraps port access, block moves and Shift-JIS/JIS conversion.
 * Waiting code and handlers share the namespace variables: wait_ticks sets a countdown that its
 * handler lowers, and start_interval_timer leaves an interval and a counter pointer that the timer
 * handler reads at each expiry. Both save the old vector before installing a handler. The
 * remaining functions keep no state.
 */
#include "screen/timing.h"

#include "machine/cp932.h"

#include "machine/machine.h"

namespace game {

uint16_t retrace_countdown = 0;
FarPtr saved_retrace_vector{};
FarPtr saved_timer_vector{};
uint32_t* timer_counter = nullptr;
uint16_t timer_interval = 0;

namespace {

constexpr uint8_t kRetraceVector = 0x0A;
constexpr uint8_t kTimerVector = 0x07;
constexpr uint8_t kIrq2Mask = 0x04;

// The handlers' addresses in this machine; each is given one once and keeps it.
FarPtr retrace_handler_address() {
    pc98::Machine& m = pc98::machine();
    // The variable's address serves as the key for the one-time installation. The test for zero
    // keeps a retrace that arrives after the countdown ends from wrapping it to 65535, which would
    // prolong the wait. The previous handler still runs afterwards.
    return m.install_routine_once(&retrace_countdown, [&m](pc98::Regs& r) {
        if (retrace_countdown > 0) retrace_countdown = static_cast<uint16_t>(retrace_countdown - 1);
        m.out(0x64, 0);  // re-arm
        m.call_far(saved_retrace_vector, r);
    });
}

void arm_timer();

FarPtr timer_routine_address() {
    return pc98::machine().install_routine_once(&timer_counter, [](pc98::Regs&) {
        // The BIOS timer fires once per request, so each expiry requests the next. With a null
        // counter the timer keeps running but counts nothing.
        arm_timer();
        if (timer_counter) ++*timer_counter;  // carries from the low word into the high word
    });
}

// INT 1Ch with AH=02h takes the count in CX, in units of 10 ms, and the routine to call in ES:BX.
void arm_timer() {
    pc98::Regs r;
    r.set_ah(0x02);
    r.cx = timer_interval;
    const FarPtr routine = timer_routine_address();
    r.es = routine.seg;
    r.bx = routine.off;
    pc98::machine().int86(0x1C, r);
}

}  // namespace

// Blocks until n retraces have passed; 0 returns before any vector or port is touched.
void wait_ticks(uint16_t n) {
    retrace_countdown = n;
    if (n == 0) return;
    pc98::Machine& m = pc98::machine();
    // The old vector must be stored before the new one goes in, because the handler chains through
    // it.
    saved_retrace_vector = m.vector(kRetraceVector);
    m.set_vector(kRetraceVector, retrace_handler_address());
    // A set bit in the interrupt mask blocks its line, so clearing this one lets the retrace
    // interrupt through. The other lines keep their state.
    m.out(0x02, static_cast<uint8_t>(m.in(0x02) & ~kIrq2Mask));
    m.out(0x64, 0);
    while (retrace_countdown != 0) m.idle();  // sleeps, or advances virtual time
    m.set_vector(kRetraceVector, saved_retrace_vector);
}

void start_interval_timer(uint16_t interval, uint32_t* counter) {
    pc98::Machine& m = pc98::machine();
    // Saved on the first start only; a later start would otherwise record a vector that may
    // already belong to the running timer.
    if (saved_timer_vector.is_null()) saved_timer_vector = m.vector(kTimerVector);
    timer_counter = counter;
    timer_interval = interval;
    arm_timer();
}

void stop_interval_timer() { pc98::machine().set_vector(kTimerVector, saved_timer_vector); }

uint8_t port_in(uint16_t port) { return pc98::machine().in(port); }
void port_out(uint16_t port, uint16_t value) { pc98::machine().out(port, static_cast<uint8_t>(value)); }

void copy_from_segment(uint16_t segment, uint16_t offset, std::span<uint8_t> destination) {
    pc98::machine().read_block(FarPtr{offset, segment}, destination);
}

void copy_to_segment(uint16_t segment, uint16_t offset, std::span<const uint8_t> source) {
    pc98::machine().write_block(FarPtr{offset, segment}, source);
}

void copy_between_segments(uint16_t src_segment, uint16_t src_offset, uint16_t dst_segment, uint16_t dst_offset,
                           uint16_t n) {
    pc98::machine().copy(FarPtr{dst_offset, dst_segment}, FarPtr{src_offset, src_segment}, n);
}

void fill_words(uint16_t segment, uint16_t offset, uint16_t n, uint16_t value) {
    pc98::machine().fill16(FarPtr{offset, segment}, value, n);
}

void fill_bytes(uint16_t segment, uint16_t offset, uint8_t value, uint16_t n) {
    pc98::machine().fill8(FarPtr{offset, segment}, value, n);
}

void split_far_pointer(FarPtr p, uint16_t* offset, uint16_t* segment) {
    *offset = p.off;
    *segment = p.seg;
}

uint16_t sjis_to_jis(uint16_t sjis, bool* error) {
    unsigned lead = sjis >> 8, trail = sjis & 0xFF;
    const bool lead_ok = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const bool trail_ok = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
    if (error) *error = !(lead_ok && trail_ok);
    if (!lead_ok || !trail_ok) return 0;
    // For leads F0 to FC the result is therefore still a Shift-JIS code, not a JIS one.
    if (lead >= 0xF0) return sjis;  // user-defined rows pass unchanged
    return pc98::sjis_pair_to_jis(sjis);
}

uint16_t jis_to_sjis(uint16_t jis, bool* error) {
    unsigned high = jis >> 8, low = jis & 0xFF;
    if (error) *error = false;
    // A zero high byte means a single-byte character, mapped to its half-width two-byte form. The
    // second range starts at 8580 because 7F is no valid trail: 5F gives 857E and 60 gives 8580. A
    // space (20) is an error here.
    if (high == 0) {
        if (low >= 0x21 && low <= 0x5F) return static_cast<uint16_t>(0x8540 + (low - 0x21));
        if (low >= 0x60 && low <= 0x7E) return static_cast<uint16_t>(0x8580 + (low - 0x60));
        if (low >= 0xA1 && low <= 0xDF) return static_cast<uint16_t>(0x859F + (low - 0xA1));
        if (error) *error = true;
        return 0;
    }
    if (high < 0x21 || high > 0x7E || low < 0x21 || low > 0x7E) {
        if (error) *error = true;
        return 0;
    }
    // Two JIS rows share one Shift-JIS lead, the odd row in the lower trails and the even row in
    // the upper. For 2422, low becomes 41 and high 12; the row is even, so they become 9F and 11;
    // stepping past 7F gives A0, and adding 71 gives 82, hence 82A0.
    low += 0x1F;
    const bool even = (high & 1) == 0;
    high >>= 1;
    if (even) {
        --high;
        low += 0x5E;
    }
    if (low >= 0x7F) ++low;
    // Leads jump from 9F to E0, over the single-byte katakana: 2E + 71 = 9F, while 2F + B1 = E0.
    high += high < 0x2F ? 0x71 : 0xB1;
    return static_cast<uint16_t>((high << 8) | low);
}

}  // namespace game
