// Drawing lists: a window's screen settings, text labels and vector drawing commands.
#pragma once

#include <cstdint>
#include <span>


namespace game {

struct TextLabel {
    int16_t column, row;  // offsets from the decoration's origin cell
    int16_t attribute;    // text attribute number
    const char* text;     // null ends the array
};

struct Symbol {
    int16_t width, height;  // of its design grid
    std::span<const uint16_t> commands;
};

struct Decoration {
    int16_t row_mode;       // 20 or 25 text rows
    int16_t colour_count;   // 8 or 16; 8 makes table tiles 24 bytes, otherwise 32
    int16_t colour_depth;   // 4096: 12-bit palette colours; 8: no palette to load
    const uint16_t* palette;  // colour_count words 0GRB, or null
    std::span<const uint8_t> tile_table;
    std::span<const uint8_t* const> bitmap_table;  // bitmaps in the blitters' format
    std::span<const char* const> string_table;
    std::span<const Symbol> symbol_table;
    const TextLabel* labels;              // or null
    std::span<const uint16_t> commands;   // empty: none
};

// Head word of a command.
inline constexpr uint16_t kDrawPattern = 0x2000;  // a pattern word follows (filled shapes)
inline constexpr uint16_t kDrawMask = 0x4000;     // a line-mask word follows (lines and boxes)
inline constexpr uint16_t kDrawStyle = 0x8000;    // a line-style word follows; vertical text
constexpr uint16_t draw_head(int type, int colour, int second = 0, uint16_t bits = 0) {
    return static_cast<uint16_t>(bits | (type << 8) | (second << 4) | colour);
}

// The interpreter's tables, copied from the decoration being drawn.
struct DrawTables {
    int16_t current_tile_size = 32;
    std::span<const uint8_t> current_tiles;
    std::span<const uint8_t* const> current_bitmaps;
    std::span<const char* const> current_strings;
    std::span<const Symbol> current_symbols;
};
extern DrawTables draw_tables;

void apply_decoration_screen(const Decoration* d);
// Both return 0, or the 1-based word position of the command that stopped the list.
uint16_t draw_decoration(int16_t x, int16_t y, const Decoration* d);
uint16_t draw_decoration_at_origin(const Decoration* d);
uint16_t run_draw_list(int16_t dx, int16_t dy, std::span<const uint16_t> list);
void draw_labels(int16_t column, int16_t row, const TextLabel* labels);

}  // namespace game
