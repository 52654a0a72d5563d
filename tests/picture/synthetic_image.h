// A deterministic photograph-like test image: a sky gradient, a sun with its glow, textured
// ground, shaded spheres with highlights and shadows, and film grain.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "piccvt/image.h"

namespace picture::testing {

// Settles each pixel completely before the next: sky or ground first, then shadows and spheres on
// top, then grain. The random state starts from a fixed constant and grain() is called once per
// pixel, so another loop order or an extra call changes the grain of the whole image.
inline piccvt::RgbaImage synthetic_photo(int width = 640, int height = 400) {
    piccvt::RgbaImage image{width, height, {}};
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t seed = 0x2545F491u;
    auto grain = [&seed]() {
        // Unsigned arithmetic wraps modulo 2^32. The upper 24 bits divided by 2^24 give 0 up to
        // just under 1, so the grain lies in [-0.5, 0.5).
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    };
    // Smooth value noise from a hashed lattice, for the ground's texture.
    auto lattice = [](int x, int y) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    auto noise = [&](double x, double y) {
        const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
        const double fx = x - xi, fy = y - yi;
        // This weight has zero slope at 0 and 1, so neighbouring cells join without a crease; 0.25
        // becomes 0.156.
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double top = lattice(xi, yi) + (lattice(xi + 1, yi) - lattice(xi, yi)) * sx;
        const double bot = lattice(xi, yi + 1) + (lattice(xi + 1, yi + 1) - lattice(xi, yi + 1)) * sx;
        return top + (bot - top) * sy;
    };
    struct Sphere {
        double cx, cy, r, red, green, blue;
    };
    // Spheres and sun scale with the width alone, vertically too, while the horizon follows the
    // height: keep the 640:400 ratio to keep the composition. At 320 x 200 the first sphere sits
    // at (85, 145) with radius 35.
    const double s = width / 640.0;
    const Sphere spheres[] = {{170 * s, 290 * s, 70 * s, 0.85, 0.2, 0.15},
                              {380 * s, 310 * s, 55 * s, 0.2, 0.45, 0.85},
                              {520 * s, 270 * s, 40 * s, 0.9, 0.8, 0.3}};
    const double horizon = height * 0.55;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double r, g, b;
            if (y < horizon) {
                const double t = y / horizon;
                r = 0.25 + 0.6 * t;
                g = 0.45 + 0.4 * t;
                b = 0.85 + 0.1 * t;
                const double dx = x - 470 * s, dy = y - 70 * s;
                const double d = std::sqrt(dx * dx + dy * dy) / s;
                // Full strength within 28 units of the sun's centre, then fading: 0.37 at 73
                // units. Sums above 1 are cut off in to8.
                const double glow = d < 28 ? 1.0 : std::exp(-(d - 28) / 45);
                r += 0.9 * glow;
                g += 0.75 * glow;
                b += 0.4 * glow;
            } else {
                const double t = (y - horizon) / (height - horizon);
                const double n = 0.6 * noise(x / 23.0, y / 9.0) + 0.4 * noise(x / 5.0, y / 3.0);
                r = 0.25 + 0.25 * n + 0.1 * t;
                g = 0.35 + 0.3 * n - 0.05 * t;
                b = 0.12 + 0.1 * n;
            }
            for (const Sphere& sp : spheres) {
                // Shadow on the ground, then the sphere lit from the upper right.
                const double sx2 = (x - sp.cx + 0.6 * sp.r) / (1.3 * sp.r), sy2 = (y - sp.cy - 0.9 * sp.r) / (0.3 * sp.r);
                if (sx2 * sx2 + sy2 * sy2 < 1) {
                    // Rises from 0.55 in the middle to 1 at the rim, so the shadow has no hard
                    // edge.
                    const double k = 0.55 + 0.45 * (sx2 * sx2 + sy2 * sy2);
                    r *= k;
                    g *= k;
                    b *= k;
                }
                const double nx = (x - sp.cx) / sp.r, ny = (y - sp.cy) / sp.r;
                const double q = nx * nx + ny * ny;
                if (q < 1) {
                    // y grows downwards, so -ny points up. At a sphere's centre nz is 1 and
                    // diffuse 0.7, which makes the first sphere's red 0.85 * 0.745 = 0.63.
                    const double nz = std::sqrt(1 - q);
                    const double diffuse = std::max(0.0, 0.5 * nx - 0.5 * ny + 0.7 * nz);
                    const double specular = std::pow(std::max(0.0, 0.35 * nx - 0.45 * ny + 0.82 * nz), 40);
                    r = sp.red * (0.15 + 0.85 * diffuse) + specular;
                    g = sp.green * (0.15 + 0.85 * diffuse) + specular;
                    b = sp.blue * (0.15 + 0.85 * diffuse) + specular;
                }
            }
            const double n = 0.03 * grain();
            // Sharing n among the three channels shifts them by the same amount. Clamping has to
            // come before the cast, as converting a double outside the range of uint8_t is
            // undefined.
            auto to8 = [n](double v) { return static_cast<std::uint8_t>(std::clamp((v + n) * 255.0, 0.0, 255.0)); };
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                {to8(r), to8(g), to8(b), 255};
        }
    return image;
}

}  // namespace picture::testing
