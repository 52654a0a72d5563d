// Makes the linker take the gallery into a program whose shell refers to it only weakly.
#include "shooting/gallery.h"

namespace game {
namespace {

[[gnu::used]] const auto kSheetEntry = &build_gunfight_sheet;
[[gnu::used]] const auto kBoutEntry = &run_bout;

}  // namespace
}  // namespace game
