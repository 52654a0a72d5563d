// The mouse layer over the resident driver (INT 33h).
#pragma once

#include <cstdint>

namespace game {

extern int16_t driver_present;
extern int16_t pointer_shown;
extern int16_t mask_dialect;

int16_t init_mouse();
void show_pointer();
void hide_pointer();
void shutdown_mouse();

}  // namespace game
