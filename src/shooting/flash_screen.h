// The screen flash of a hit, shared by the shooting gallery and the casino's raid.
#pragma once

namespace game {

// A moment of the standard palette 7.
void flash_screen();

}  // namespace game
