/*
 * Interprets drawing lists of 16-bit words, in which a head word gives a shape and its colours and
 * the words after it hold coordinates and options. Drawing a record stores its tables in shared
 * state, then walks its list: each command is copied, shifted to the target position and
 * dispatched on its type. A handler returns the number of words it used, which leads to the next
 * head, or 0 to stop the walk. Symbols are lists of their own, scaled and run through the same
 * dispatcher.
 */
#include "ui/decoration.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "screen/blitter.h"
#include "screen/graphics.h"
#include "screen/text.h"

namespace game {

// Set by draw_decoration and read by the tile, bitmap, text and symbol handlers. A direct
// run_draw_list call works with whatever tables were stored last.
DrawTables draw_tables{};

namespace {

constexpr size_t kCommandWords = 10;  // the longest command (with its pattern word)
constexpr int kMaxSymbolDepth = 8;
constexpr uint16_t kStyleSolid = 0xFFFF;
constexpr int16_t kScreenRows = 400;

// Circle-service flags.
constexpr int16_t kCircleFilled = 0x20;
constexpr int16_t kCircleTiled = 0x60;
constexpr int16_t kArc = 0x15;
constexpr int16_t kArcClosed = 0x1F;
constexpr int16_t kArcFilled = 0x3F;
constexpr int16_t kArcTiled = 0x7F;

// Line-service shapes and switches.
constexpr int16_t kShapeLine = 0, kShapeBox = 1, kShapeFilledBox = 2;
constexpr int16_t kSwitchPlain = 0, kSwitchStyled = 1, kSwitchFill = 1, kSwitchTile = 2;

// The command type in a head word; type 0 ends a list.
constexpr int command_type(uint16_t head) { return (head >> 8) & 0x1F; }

// One command copied out of its list: never more words than the list still holds.
struct Command {
    std::array<uint16_t, kCommandWords> w{};
    size_t available = 0;

    // Bits 0-3 of the head hold the colour, 4-7 the second colour and 8-12 the type: 0x0325 is
    // type 3, second colour 2, colour 5.
    int type() const { return command_type(w[0]); }
    int16_t colour() const { return static_cast<int16_t>(w[0] & 0x0F); }
    int16_t second() const { return static_cast<int16_t>((w[0] >> 4) & 0x0F); }
    bool has(uint16_t bit) const { return (w[0] & bit) != 0; }
    int16_t s(size_t i) const { return static_cast<int16_t>(w[i]); }
};

// Moving and scaling change this copy, never the list. The longest case is type 13 with a pattern:
// head, centre, two radii, two arc points and the pattern make ten words.
Command copy_command(std::span<const uint16_t> list) {
    Command c;
    // Bounded: only the words the list holds are copied, never a fixed ten.
    c.available = std::min(list.size(), kCommandWords);
    std::copy_n(list.begin(), c.available, c.w.begin());
    return c;
}

// Adds modulo 65536, so negative values work: 0xFFFE is -2, and moving it by 5 gives 3.
void move_word(Command& c, size_t i, int16_t d) { c.w[i] = static_cast<uint16_t>(c.w[i] + d); }

// Moves points and leaves sizes alone. Words 1 and 2 are a position; arcs have their end points
// after the radius, from word 4 for circles and from word 5 for ellipses.
void translate(Command& c, int16_t dx, int16_t dy) {
    move_word(c, 1, dx);
    move_word(c, 2, dy);
    switch (c.type()) {
    case 1: case 2: case 3: case 18: case 19:
        move_word(c, 3, dx);
        move_word(c, 4, dy);
        break;
    case 6: case 7: case 8:
        for (size_t i = 4; i <= 7; i += 2) {
            move_word(c, i, dx);
            move_word(c, i + 1, dy);
        }
        break;
    case 11: case 12: case 13:
        for (size_t i = 5; i <= 8; i += 2) {
            move_word(c, i, dx);
            move_word(c, i + 1, dy);
        }
        break;
    default:
        break;
    }
}

// A fill tile for the graphics ROM: 8 rows of 3 or 4 plane bytes at most.
struct Tile {
    std::array<uint8_t, 32> bytes{};
    int16_t length = 0;
    bool valid = false;
};

// Numbers below 256 are split into two four-bit values for make_tile_pattern: 0x25 gives 2 and 5.
// Higher ones select from the tile table: 258 with 24-byte tiles starts at byte 48. Callers must
// test `valid` and skip the drawing when it is false.
Tile select_tile(uint16_t pattern) {
    Tile t;
    if (pattern < 256) {
        make_tile_pattern(t.bytes.data(), static_cast<int16_t>(pattern / 16), static_cast<int16_t>(pattern % 16));
        t.length = static_cast<int16_t>(draw_tables.current_tile_size / 4);
        t.valid = true;
        return t;
    }
    const size_t size = static_cast<size_t>(draw_tables.current_tile_size);
    const size_t start = static_cast<size_t>(pattern - 256) * size;
    // Bounded: a tile number past the end of the tile table draws nothing.
    if (start + size > draw_tables.current_tiles.size() || size > t.bytes.size()) return t;
    std::copy_n(draw_tables.current_tiles.begin() + static_cast<ptrdiff_t>(start), size, t.bytes.begin());
    t.length = static_cast<int16_t>(size);
    t.valid = true;
    return t;
}

int16_t line_or_box(const Command& c, int16_t shape) {
    const bool masked = c.has(kDrawMask), styled = c.has(kDrawStyle);
    // The mask word comes before the style word, so the style is word 5 without a mask and word 6
    // with one.
    const int16_t length = static_cast<int16_t>(5 + (masked ? 1 : 0) + (styled ? 1 : 0));
    if (static_cast<size_t>(length) > c.available) return 0;
    int16_t x1 = c.s(1), y1 = c.s(2), x2 = c.s(3), y2 = c.s(4);
    if (!masked) {
        if (styled) graphics_line(x1, y1, x2, y2, c.colour(), shape, kSwitchStyled, c.s(5), 0);
        else graphics_line(x1, y1, x2, y2, c.colour(), shape, kSwitchPlain, 0, 0);
        return length;
    }
    const uint16_t mask = c.w[5];
    const int16_t style = static_cast<int16_t>(styled ? c.w[6] : kStyleSolid);
    // Each mask bit stands for one pass, lowest first. The coordinates step even when a bit is
    // clear, which leaves gaps: mask 0x05 draws a box and another two pixels further in, skipping
    // the one between. Vertical lines step right, other lines step down.
    for (int k = 0; k < 8; ++k) {
        if (mask & (1u << k)) graphics_line(x1, y1, x2, y2, c.colour(), shape, kSwitchStyled, style, 0);
        if (shape == kShapeBox) {
            ++x1, ++y1, --x2, --y2;
        } else if (x1 == x2 && y1 == y2) {
            // a single point stays where it is
        } else if (x1 == x2) {
            ++x1, ++x2;
        } else {
            ++y1, ++y2;
        }
    }
    return length;
}

// An unusable tile draws nothing but still returns the full length, so the rest of the list is
// drawn.
int16_t filled_box(const Command& c) {
    const bool patterned = c.has(kDrawPattern);
    const int16_t length = patterned ? 6 : 5;
    if (static_cast<size_t>(length) > c.available) return 0;
    if (!patterned) {
        graphics_line(c.s(1), c.s(2), c.s(3), c.s(4), c.colour(), kShapeFilledBox, kSwitchFill, c.second(), 0);
    } else if (const Tile t = select_tile(c.w[5]); t.valid) {
        graphics_line(c.s(1), c.s(2), c.s(3), c.s(4), c.colour(), kShapeFilledBox, kSwitchTile, 0, t.length, t.bytes.data());
    }
    return length;
}

// Circles, ellipses and arcs: centre and radius (two radii for an ellipse), the start and end
// points of an arc, then the pattern word of a filled shape.
int16_t circle_shape(const Command& c, bool elliptic, bool arc, int16_t flags, bool fillable) {
    const size_t radii = elliptic ? 2 : 1;
    // Doubles as the index of the last coordinate word, which puts the pattern at coords + 1. A
    // patterned type 8 has 2 + 1 + 4 = 7 coordinates, its pattern in word 8 and a length of 9.
    const size_t coords = 2 + radii + (arc ? 4 : 0);
    const bool patterned = fillable && c.has(kDrawPattern);
    const int16_t length = static_cast<int16_t>(1 + coords + (patterned ? 1 : 0));
    if (static_cast<size_t>(length) > c.available) return 0;
    const int16_t cx = c.s(1), cy = c.s(2), rx = c.s(3), ry = elliptic ? c.s(4) : c.s(3);
    int16_t sx = 0, sy = 0, ex = 0, ey = 0;
    if (arc) {
        const size_t a = 3 + radii;
        sx = c.s(a), sy = c.s(a + 1), ex = c.s(a + 2), ey = c.s(a + 3);
    }
    if (!fillable) {
        graphics_circle(cx, cy, rx, ry, c.colour(), flags, sx, sy, ex, ey, 0);
    } else if (!patterned) {
        graphics_circle(cx, cy, rx, ry, c.colour(), flags, sx, sy, ex, ey, c.second());
    } else if (const Tile t = select_tile(c.w[coords + 1]); t.valid) {
        const int16_t tiled = flags == kCircleFilled ? kCircleTiled : kArcTiled;
        graphics_circle(cx, cy, rx, ry, c.colour(), tiled, sx, sy, ex, ey, t.length, t.bytes.data());
    }
    return length;
}

int16_t paint(const Command& c) {
    const bool patterned = c.has(kDrawPattern);
    const int16_t length = patterned ? 4 : 3;
    if (static_cast<size_t>(length) > c.available) return 0;
    if (!patterned) graphics_paint(c.s(1), c.s(2), c.second(), c.colour());
    else if (const Tile t = select_tile(c.w[3]); t.valid) graphics_paint_tile(c.s(1), c.s(2), t.length, t.bytes.data(), c.colour());
    return length;
}

// A missing bitmap returns 4 so that the walk goes on; 0 is kept for a command cut short.
int16_t bitmap(const Command& c, bool mask) {
    if (c.available < 4) return 0;
    const size_t index = c.w[3];
    // Bounded: an index past the bitmap table draws nothing.
    if (index >= draw_tables.current_bitmaps.size()) return 4;
    const uint8_t* b = draw_tables.current_bitmaps[index];
    if (b == nullptr) return 4;
    if (mask) put_mask_bitmap(c.s(1), c.s(2), b, c.colour(), c.second());
    else put_bitmap(c.s(1), c.s(2), b, c.second());
    return 4;
}

int16_t font_text(const Command& c) {
    if (c.available < 5) return 0;
    const size_t index = c.w[4];
    if (index >= draw_tables.current_strings.size() || draw_tables.current_strings[index] == nullptr) return 5;
    const uint16_t sizes = c.w[3];
    // The top four bits are hs, the next four vs, and the low byte is passed on unchanged: 0x2105
    // gives 2, 1 and 5.
    const int16_t hs = static_cast<int16_t>(sizes >> 12), vs = static_cast<int16_t>((sizes >> 8) & 0x0F);
    const int16_t vertical = c.has(kDrawStyle) ? 1 : 0;
    int16_t y = c.s(2);
    // Vertical text is given a lower start: vs 2 adds 31 to y, vs 0 adds 7.
    if (vertical) y = static_cast<int16_t>(y + (vs ? 16 * vs : 8) - 1);
    draw_font_text(c.s(1), y, hs, vs, vertical, c.colour(), c.second(), draw_tables.current_strings[index],
                   static_cast<int16_t>(sizes & 0xFF));
    return 5;
}

int16_t run_command(const Command& c, int depth);

// v * s + 0.5, truncated toward zero, kept inside 16 bits.
uint16_t scaled(uint16_t word, double s) {
    const double v = std::trunc(static_cast<int16_t>(word) * s + 0.5);
    // Clamped before the cast, since converting a double outside the 16-bit range is undefined.
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
}

// Scales positions and radii; pattern, size and index words keep their values, so bitmaps and font
// text move without growing. A circle has a single radius, which follows the horizontal factor.
void scale(Command& c, double sx, double sy) {
    auto x = [&](size_t i) { c.w[i] = scaled(c.w[i], sx); };
    auto y = [&](size_t i) { c.w[i] = scaled(c.w[i], sy); };
    switch (c.type()) {
    case 1: case 2: case 3: case 9: case 10: case 18: case 19:
        x(1), y(2), x(3), y(4);
        break;
    case 4: case 5:
        x(1), y(2), x(3);
        break;
    case 6: case 7: case 8:
        x(1), y(2), x(3), x(4), y(5), x(6), y(7);
        break;
    case 11: case 12: case 13:
        x(1), y(2), x(3), y(4), x(5), y(6), x(7), y(8);
        break;
    case 14: case 15: case 16: case 17:
        x(1), y(2);
        break;
    default:
        break;
    }
}

// Bounded: a grid of one cell would divide by zero; it scales by 0 instead.
double grid_scale(int16_t span, int16_t cells) { return cells > 1 ? static_cast<double>(span) / (cells - 1) : 0.0; }

int16_t symbol(const Command& c, int depth) {
    if (c.available < 6) return 0;
    const size_t index = c.w[5];
    // Bounded: an unknown symbol draws nothing; one that draws itself stops at a fixed depth.
    if (index >= draw_tables.current_symbols.size() || depth >= kMaxSymbolDepth) return 6;
    const Symbol& sym = draw_tables.current_symbols[index];
    const int16_t x1 = c.s(1), y1 = c.s(2);
    // The last grid column lands on the far corner: width 11 between x 100 and 150 gives 50 / 10 =
    // 5, so grid x 10 becomes 50 and then 150.
    const double sx = grid_scale(static_cast<int16_t>(c.s(3) - x1), sym.width);
    const double sy = grid_scale(static_cast<int16_t>(c.s(4) - y1), sym.height);
    const bool recolour = c.has(0x0010);
    size_t pos = 0;
    while (pos < sym.commands.size() && command_type(sym.commands[pos]) != 0) {
        Command part = copy_command(sym.commands.subspan(pos));
        // Scaling must come first, as symbol coordinates count from the symbol's own origin; after
        // the move it would multiply x1 and y1 as well.
        scale(part, sx, sy);
        translate(part, x1, y1);
        if (recolour) part.w[0] = static_cast<uint16_t>((part.w[0] & ~0x000Fu) | static_cast<uint16_t>(c.colour()));
        const int16_t length = run_command(part, depth + 1);
        // A failure inside passes up through each enclosing symbol and ends the outermost list.
        if (length == 0) return 0;
        pos += static_cast<size_t>(length);
    }
    return 6;
}

int16_t run_command(const Command& c, int depth) {
    switch (c.type()) {
    case 1: return line_or_box(c, kShapeLine);
    case 2: return line_or_box(c, kShapeBox);
    case 3: return filled_box(c);
    case 4: return circle_shape(c, false, false, 0, false);
    case 5: return circle_shape(c, false, false, kCircleFilled, true);
    case 6: return circle_shape(c, false, true, kArc, false);
    case 7: return circle_shape(c, false, true, kArcClosed, false);
    case 8: return circle_shape(c, false, true, kArcFilled, true);
    case 9: return circle_shape(c, true, false, 0, false);
    case 10: return circle_shape(c, true, false, kCircleFilled, true);
    case 11: return circle_shape(c, true, true, kArc, false);
    case 12: return circle_shape(c, true, true, kArcClosed, false);
    case 13: return circle_shape(c, true, true, kArcFilled, true);
    case 14: return paint(c);
    case 15: return bitmap(c, true);
    case 16: return bitmap(c, false);
    case 17: return font_text(c);
    case 18: return c.available >= 7 ? 7 : 0;
    case 19: return symbol(c, depth);
    // The length of an unknown type cannot be told, so the walk has to stop.
    default: return 0;
    }
}

}  // namespace

// Without a record the mode and palette stay as they are, but text_begin and graphics_clear still
// run.
void apply_decoration_screen(const Decoration* d) {
    if (d != nullptr) {
        set_text_mode(d->row_mode, 1);
        cursor_off();
        const int16_t mode = d->colour_count == 16 ? 2 : d->colour_depth == 4096 ? 1 : 0;
        graphics_color(0, 0, 7, mode);
        if (d->colour_depth != 8 && d->palette != nullptr && d->colour_count > 0) {
            for (int16_t i = 0; i < d->colour_count; ++i) set_palette_entry(i, d->palette[i]);
        }
    }
    text_begin();
    graphics_clear();
}

// The array ends at the first entry with a null text; a null array draws nothing.
void draw_labels(int16_t column, int16_t row, const TextLabel* labels) {
    for (const TextLabel* l = labels; l != nullptr && l->text != nullptr; ++l) {
        set_text_attr(l->attribute);
        text_puts_at(static_cast<int16_t>(column + l->column), static_cast<int16_t>(row + l->row), l->text);
    }
}

// Labels come first and are drawn even when the command list is empty.
uint16_t draw_decoration(int16_t x, int16_t y, const Decoration* d) {
    if (d == nullptr) return 0;
    if (d->labels != nullptr) {
        // Bounded: a row mode of 0 would divide by zero; such a record is taken as 25 rows.
        const int16_t row_height = static_cast<int16_t>(kScreenRows / (d->row_mode > 0 ? d->row_mode : 25));
        // Labels sit on text cells: with 25 rows a row is 16 pixels high, so x 80, y 48 becomes
        // column 10, row 3.
        draw_labels(static_cast<int16_t>(x / 8), static_cast<int16_t>(y / row_height), d->labels);
    }
    if (d->commands.empty()) return 0;
    draw_tables.current_tile_size = d->colour_count == 8 ? 24 : 32;
    draw_tables.current_tiles = d->tile_table;
    draw_tables.current_bitmaps = d->bitmap_table;
    draw_tables.current_strings = d->string_table;
    draw_tables.current_symbols = d->symbol_table;
    return run_draw_list(x, y, d->commands);
}

uint16_t draw_decoration_at_origin(const Decoration* d) { return draw_decoration(0, 0, d); }

// Returns 0 when the list is finished, otherwise 1 plus the index of the failing command's head,
// so a failure at word 0 differs from success. Commands before it stay drawn; a failure inside a
// symbol reports the outer symbol command.
uint16_t run_draw_list(int16_t dx, int16_t dy, std::span<const uint16_t> list) {
    size_t pos = 0;
    // A list that ends without its 0 word ends there all the same.
    while (pos < list.size() && command_type(list[pos]) != 0) {
        Command c = copy_command(list.subspan(pos));
        if (dx != 0 || dy != 0) translate(c, dx, dy);
        const int16_t length = run_command(c, 0);
        if (length == 0) return static_cast<uint16_t>(pos + 1);
        pos += static_cast<size_t>(length);
    }
    return 0;
}

}  // namespace game
