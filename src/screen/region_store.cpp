#include "screen/region_store.h"

namespace game {

void region_store_init(int16_t, int16_t) {}

}  // namespace game
