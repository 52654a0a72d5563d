// Retrace waits, the interval timer, ports, block moves between segments, Shift-JIS <-> JIS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/types.h"

namespace game {

using pc98::FarPtr;

// Library variables of the retrace wait and the interval timer.
extern uint16_t retrace_countdown;
extern FarPtr saved_retrace_vector;
extern FarPtr saved_timer_vector;
extern uint32_t* timer_counter;
extern uint16_t timer_interval;

void wait_ticks(uint16_t n);
void start_interval_timer(uint16_t interval, uint32_t* counter);
void stop_interval_timer();

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint16_t value);

void copy_from_segment(uint16_t segment, uint16_t offset, std::span<uint8_t> destination);
void copy_to_segment(uint16_t segment, uint16_t offset, std::span<const uint8_t> source);
void copy_between_segments(uint16_t src_segment, uint16_t src_offset, uint16_t dst_segment, uint16_t dst_offset,
                           uint16_t n);
void fill_words(uint16_t segment, uint16_t offset, uint16_t n, uint16_t value);
void fill_bytes(uint16_t segment, uint16_t offset, uint8_t value, uint16_t n);
void split_far_pointer(FarPtr p, uint16_t* offset, uint16_t* segment);

// Both give 0 and set *error (when given) for a code outside their ranges.
uint16_t sjis_to_jis(uint16_t sjis, bool* error = nullptr);
uint16_t jis_to_sjis(uint16_t jis, bool* error = nullptr);

}  // namespace game
