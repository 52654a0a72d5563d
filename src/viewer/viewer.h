// The scroll viewer: rolls a text script up the screen with the CRT's display areas and its
// smooth-scroll register. Each new line is written into a text row that no area shows, and the
// upper area then moves up over it one raster line per vertical retrace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

struct DisplayArea {
    uint16_t start;  // byte offset in the text code memory of the area's first character
    uint16_t lines;  // text rows the area takes on the screen
};

// The table handed to the CRT BIOS (INT 18h AH=0Fh), with the first area number and the count.
struct DisplayAreaTable {
    std::array<DisplayArea, 3> entries;
    uint16_t first;
    uint16_t count;
};

extern DisplayAreaTable display_areas;

inline constexpr uint16_t kTextRowBytes = 160;
inline constexpr int16_t kScreenRows = 25;
inline constexpr int kRastersPerRow = 15;     // smooth-scroll steps written before a row step
inline constexpr size_t kScriptNameBytes = 14;  // 13 characters and a NUL
inline constexpr size_t kLineBytes = 84;
inline constexpr size_t kModeOneLineBytes = 81;  // longest read of a mode-1 line
// Where each new line is composed: the row that the split below leaves hidden.
inline constexpr int16_t kComposeRow = 23;
inline constexpr int16_t kSplitRows = 23, kBandRows = 1;
inline constexpr uint16_t kBandStart = 1000;  // a stretch of text memory the viewer never writes

void set_display_areas(int16_t split, int16_t band, uint16_t band_start);
// Sends the table as it stands.
void send_display_areas();
// 1 when it moved the area, 0 when `area` lies outside the areas set.
int16_t scroll_area(int16_t area, int16_t smooth, int16_t rows, int16_t spare);
void reset_display();

// The program: kavel2 script mode area smooth rows spare colour.
int kavel2_main(int argc, char** argv);

}  // namespace game
