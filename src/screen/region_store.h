// Saving and restoring rectangles of text cells and graphics planes under windows.
#pragma once

#include <cstdint>

namespace game {

void region_store_init(int16_t page, int16_t start);

}  // namespace game
