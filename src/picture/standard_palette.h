// The fixed palettes that pictures may share instead of carrying their own.
#pragma once

#include <cstdint>

#include "picture/picture_file.h"

namespace picture {

// The plain standard palette, or its variant 7 or 9; any other choice gives the plain one.
Palette standard_palette(int choice);

}  // namespace picture
