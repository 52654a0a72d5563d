// Builders for the static window tables of the programs: a window, its click regions, its
// frame insets and the drawing list of a boxed window, all as constant expressions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/decoration.h"
#include "ui/input.h"
#include "ui/window.h"

namespace game {

// The four 4-bit pixel insets of the cleared graphics frame.
constexpr uint16_t insets(int left, int top, int right, int bottom) {
    return static_cast<uint16_t>(left << 12 | top << 8 | right << 4 | bottom);
}

// A region in click mode "once" without keys.
constexpr Hotspot region(int x1, int y1, int x2, int y2, Handler handler) {
    return Hotspot{static_cast<uint16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                   static_cast<int16_t>(y2), nullptr, handler};
}

// A window without items.
constexpr Window window(uint8_t width, uint8_t height, uint16_t frame, const char* exit_keys, uint16_t cancel_key,
                        const Decoration* decoration, std::span<const Hotspot> regions) {
    Window w{};
    w.width = width;
    w.height = height;
    w.frame_insets = frame;
    w.exit_keys = exit_keys;
    w.decoration = decoration;
    w.cancel_key = cancel_key;
    w.hotspot_count = static_cast<int16_t>(regions.size());
    w.hotspots = regions.data();
    return w;
}

// The drawing list of a window boxed by graphics commands with text labels, on the game's
// screen of 25 rows and 16 colours.
constexpr Decoration box_decoration(std::span<const uint16_t> commands, const TextLabel* labels) {
    return Decoration{25, 16, 4096, nullptr, {}, {}, {}, {}, labels, commands};
}

inline constexpr char kEscapeOnly[] = "\x1b";

}  // namespace game
