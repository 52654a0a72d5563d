// Bringing the PC-9801 into the program's display and keyboard modes, and back out of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/types.h"

namespace game {

inline constexpr size_t kKeyTableBytes = 386;
extern std::array<uint8_t, kKeyTableBytes> saved_key_table;
extern std::array<std::array<uint8_t, 16>, 25> saved_extra_keys;

void screen_library_begin(int16_t rows, int16_t mouse);
void screen_library_end();
void install_function_keys();
void restore_function_keys();
void function_key_call(uint8_t sub_function, pc98::FarPtr buffer, uint16_t ax);

}  // namespace game
