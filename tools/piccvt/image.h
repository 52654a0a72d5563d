// Images as the converter handles them: true colour in, 16-colour indexed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/picture_file.h"

namespace piccvt {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;   // row-major
    Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;   // row-major, 0..15
    picture::Palette palette{};          // 12-bit 0GRB words
};

// 12-bit 0GRB word <-> 8-bit RGB, each 4-bit level v shown as v * 17.
inline Rgba grb_to_rgba(std::uint16_t grb) {
    const auto expand = [](unsigned v) { return static_cast<std::uint8_t>((v & 0xF) * 17); };
    return {expand(grb >> 4), expand(grb >> 8), expand(grb), 255};
}
inline std::uint16_t rgb_to_grb(unsigned r4, unsigned g4, unsigned b4) {
    return static_cast<std::uint16_t>(((g4 & 0xF) << 8) | ((r4 & 0xF) << 4) | (b4 & 0xF));
}

RgbaImage expand(const IndexedImage& image);

// The largest image read: the screen; the game shows no larger picture.
inline constexpr unsigned kMaxPictureWidth = 640;
inline constexpr unsigned kMaxPictureHeight = 400;

// PNG files through libpng; failures throw std::runtime_error with the reason. A PNG larger than
// kMaxPictureWidth x kMaxPictureHeight is refused from its header, before it is decoded.
RgbaImage read_png(const std::string& path);
RgbaImage read_png(std::span<const std::uint8_t> bytes, const std::string& name);
void write_indexed_png(const std::string& path, const IndexedImage& image);
void write_png(const std::string& path, const RgbaImage& image);

// Plane-major picture data: plane p holds bit p of each index, width / 8 bytes a line, bit 7 leftmost.
// The width must be a multiple of 8.
std::vector<std::uint8_t> to_planes(const IndexedImage& image);
IndexedImage from_planes(int width, int height, std::span<const std::uint8_t> planes, const picture::Palette& palette);

}  // namespace piccvt
