// The casino's windows: the calculator on which stakes are typed and the roulette table. Both are
// opened with flags 7 at 0,0, so that their click regions are in absolute screen coordinates.
#pragma once

#include "ui/window.h"

namespace game {

extern Window calculator_window;
extern Window roulette_table_window;

}  // namespace game
