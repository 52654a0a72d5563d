// Items: fields of a window that show and edit a value of its data record. No window of the
// game has any; the layer is here so that the engine is whole.
#pragma once

#include <cstdint>

#include "ui/input.h"

namespace game {

struct MenuItem {
    uint16_t data_offset;  // of the value in the window's data record
    uint16_t limits;       // bits 0-7 text length; bits 14-15 kanji mode; other kinds: own parameter
    uint16_t place;        // bits 0-6 column; 8-12 editor filter; 13-14 attribute; 15 changed
    uint16_t shape;        // bits 0-4 row; 5-11 width; 12-15 kind
    uint16_t options;      // bits 0-6 range number; 11 before, 12 filter, 13 after; 14 disabled; 15 custom
};
static_assert(sizeof(MenuItem) == 10);

// Kinds (bits 12-15 of shape).
enum class ItemKind : uint8_t {
    Text = 0x0, Int16 = 0x1, UInt16 = 0x2, Int32 = 0x3, Real4 = 0x4, Real8 = 0x5, UInt16b = 0x6,
    Int32b = 0x7, Grid = 0x9, List = 0xB, Choice = 0xC, ListB = 0xD, Unsigned = 0xE,
};

inline constexpr uint16_t kItemChanged = 0x8000;     // in place
inline constexpr uint16_t kItemBeforeEdit = 0x0800;  // in options
inline constexpr uint16_t kItemInputFilter = 0x1000;
inline constexpr uint16_t kItemAfterEdit = 0x2000;
inline constexpr uint16_t kItemDisabled = 0x4000;
inline constexpr uint16_t kItemCustom = 0x8000;
inline constexpr uint16_t kItemWide = 0x0800;        // in limits: kind 0xE holds 32 bits

constexpr int16_t item_column(const MenuItem& i) { return static_cast<int16_t>(i.place & 0x7F); }
constexpr int16_t item_row(const MenuItem& i) { return static_cast<int16_t>(i.shape & 0x1F); }
constexpr int16_t item_width(const MenuItem& i) { return static_cast<int16_t>((i.shape >> 5) & 0x7F); }
constexpr ItemKind item_kind(const MenuItem& i) { return static_cast<ItemKind>(i.shape >> 12); }
constexpr int16_t item_max_length(const MenuItem& i) { return static_cast<int16_t>(i.limits & 0xFF); }
constexpr int16_t item_range(const MenuItem& i) { return static_cast<int16_t>(i.options & 0x7F); }
constexpr uint16_t make_place(int column, int filter = 0, int attr = 0) {
    return static_cast<uint16_t>(column | (filter << 8) | (attr << 13));
}
constexpr uint16_t make_shape(int row, int width, ItemKind kind) {
    return static_cast<uint16_t>(row | (width << 5) | (static_cast<int>(kind) << 12));
}

// The library's editing options word; bit 6 makes the 32-bit kinds unsigned.
extern uint16_t item_edit_options;
inline constexpr uint16_t kEditUnsigned32 = 0x40;

// Text attribute numbers of an item drawn without the focus, by bits 13-14 of place, and with it.
inline constexpr int16_t kItemAttributes[4] = {7, 5, 6, 4};
inline constexpr int16_t kItemFocusAttribute = kItemAttributes[0];  // the plain one

// Index of the next enabled item from the current window's `selected`, wrapping around.
int16_t next_enabled_item(int16_t forward);
InputCode item_input(MenuItem* item, void* value);
void draw_item(MenuItem* item, void* value);
// Non-zero when the cell lies on the item (2 on its second part); -1 when the item used the
// click itself. The cell is relative to the current window while one is active.
int16_t item_hit(const MenuItem* item, int16_t column, int16_t row);

// The item layer's keys: a code that moves to another item, or 0. `handled` tells whether a key
// was already handled in the field.
InputCode item_navigation(uint16_t key, bool handled);

}  // namespace game
