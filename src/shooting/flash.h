// The screen flash of a hit: a moment of the standard palette 7, shared by the shooting gallery
// and the casino's raid.
#pragma once

#include <cstdint>

namespace game {

inline constexpr int16_t kFlashPalette = 7;
inline constexpr uint16_t kFlashTicks = 5;

void flash_screen();

}  // namespace game
