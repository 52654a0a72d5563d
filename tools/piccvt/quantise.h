// Choosing 16 colours of the 4096-colour palette for an image, and mapping its pixels to them.
#pragma once

#include <cstdint>
#include <optional>

#include "piccvt/image.h"

namespace piccvt {

struct QuantiseOptions {
    std::optional<picture::Palette> fixed_palette;   // map to these colours instead of choosing
    // Ordered dithering: a pixel of a palette colour keeps it; any other tone is shown as the
    // nearest mix of two palette colours, in the 8x8 Bayer pattern of its share.
    bool dither = false;
    bool transparent = false;   // pixels with alpha < 128 become colour 0; no opaque pixel uses it
    std::optional<std::uint16_t> colour0;   // entry 0 of a chosen palette is forced to this colour
    // Only the first `colours` entries are used: for pictures shown with more than one palette,
    // drawn in the entries those palettes share.
    std::size_t colours = picture::kPaletteEntries;
};

IndexedImage quantise(const RgbaImage& image, const QuantiseOptions& options);

// Mean distance between two images of the same size: Euclidean in 8-bit sRGB, and in Oklab
// (a perceptual space, 1.0 = black to white) times 100.
struct ColourError {
    double mean_rgb = 0;
    double mean_oklab = 0;
};
ColourError colour_error(const RgbaImage& a, const RgbaImage& b);

}  // namespace piccvt
