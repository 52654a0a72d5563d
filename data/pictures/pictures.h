// The game's pictures, each drawn by a function into a canvas of its final size and palette.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct PictureSource {
    std::string name;          // file name in the game directory, e.g. "m_menu1.pex"
    bool transparent = false;  // colour 0 is the see-through background; no other pixel uses it
    std::function<Canvas()> draw;
};

// All pictures, in no particular order.
const std::vector<PictureSource>& all_pictures();

// Registration lists of each source file.
std::vector<PictureSource> menu_pictures();
std::vector<PictureSource> casino_pictures();
std::vector<PictureSource> people_pictures();
std::vector<PictureSource> range_pictures();

}  // namespace art
