// Windows: the descriptor of a screen on which the player chooses, and the one event loop that
// runs it. There is no window stack: a handler that opens a nested window saves
// gs.current_window, runs the nested one, puts the old one back and calls reactivate_window.
#pragma once

#include <cstdint>

#include "shell/state/game_state.h"
#include "ui/input.h"

namespace game {

struct Decoration;
struct KeyBar;
struct MenuItem;

// An item's numeric range: minimum and maximum as 8-byte reals.
struct RangeEntry {
    double minimum, maximum;
};

// Entries of the choice kind: up to eight texts of 17 bytes and their NULs.
inline constexpr int kChoiceTexts = 8;
inline constexpr int kChoiceTextBytes = 18;
struct ChoiceSet {
    int16_t count;
    char texts[kChoiceTexts][kChoiceTextBytes];
};
static_assert(sizeof(ChoiceSet) == 146);

// What the list and grid kinds need for hit testing: how many rows they show.
struct ItemList {
    int16_t rows;
    int16_t columns;
    int16_t first_shown;
    int16_t count;
};

// mode 0: run the item, returning an InputCode; mode 1: draw it.
using ItemCallback = InputCode (*)(int16_t mode, MenuItem* item, void* value);
using BeforeEdit = void (*)(MenuItem* item);
using AfterEdit = InputCode (*)(MenuItem* item);
using InputFilter = InputCode (*)(MenuItem* item, InputCode code);

struct Window {
    uint8_t x, y;             // overwritten by run_window
    uint8_t width, height;    // text cells
    uint16_t frame_insets;    // pixels: bits 12-15 left, 8-11 top, 4-7 right, 0-3 bottom
    void* data;               // the record the items show and edit
    const char* exit_keys;    // zero-terminated key codes that close the window, or null
    int16_t item_count;
    MenuItem* items;
    const RangeEntry* ranges;        // indexed by an item's range number - 1
    const ChoiceSet* choice_sets;
    const ItemList* lists;
    const Decoration* decoration;
    ItemCallback item_callback;
    AfterEdit after_edit;
    BeforeEdit before_edit;
    InputFilter input_filter;
    uint16_t cancel_key;             // pushed by a right click; 0 = right click does nothing
    const uint16_t* special_key;     // yields kind 6, or null
    const KeyBar* key_bar;            // function-key bar description, or null
    int16_t hotspot_count;
    const Hotspot* hotspots;
    int16_t selected;
    uint16_t result;                 // non-zero ends run_window
};

// Open flags of run_window, applied in this order.
inline constexpr uint16_t kOpenScreen = 0x40;      // the decoration's screen settings
inline constexpr uint16_t kOpenSave = 0x20;        // save the graphics under the window
inline constexpr uint16_t kOpenClearScreen = 0x10;
inline constexpr uint16_t kOpenClearWindow = 0x08;
inline constexpr uint16_t kOpenDecoration = 0x04;
inline constexpr uint16_t kOpenItems = 0x02;
inline constexpr uint16_t kOpenSelectFirst = 0x01;
inline constexpr uint16_t kOpenGame = kOpenDecoration | kOpenItems | kOpenSelectFirst;  // every call of the game

inline constexpr uint16_t kResultClosed = 0x500;


uint16_t run_window(int16_t x, int16_t y, uint16_t flags, Window* window);
void close_window();
void reactivate_window();
void draw_items(Window* window);
int16_t all_items_disabled(const Window* window);

// The value of an item of the window: data + its data offset.
void* item_value(const Window* window, const MenuItem* item);

}  // namespace game
