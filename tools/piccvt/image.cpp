/*
 * Moves pictures between PNG files, row-major pixel arrays and the plane-major bytes of a picture
 * file. Both PNG readers begin a libpng read and pass it to one shared finishing step, which
 * applies the size limit before it allocates pixels. Both PNG writers share one function that
 * encodes in memory before touching the disk. The two plane conversions undo each other when the
 * width is a multiple of 8 and the indices are 0 to 15. Failures leave as exceptions, and nothing
 * is kept between calls.
 */
#include "piccvt/image.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

#include "output/output_file.h"

namespace piccvt {

RgbaImage expand(const IndexedImage& image) {
    RgbaImage out{image.width, image.height, {}};
    out.pixels.reserve(image.indices.size());
    // The mask keeps an index above 15 inside the 16 entries: 17 would read entry 1.
    for (std::uint8_t i : image.indices) out.pixels.push_back(grb_to_rgba(image.palette[i & 0xF]));
    return out;
}

namespace {

// Bounded: a PNG of a few kilobytes may claim 70000x8000 pixels. Its header is checked before
// anything is allocated or decoded; no picture the game shows is larger than its screen.
RgbaImage finish_read(png_image& png, const std::string& name) {
    if (png.width > kMaxPictureWidth || png.height > kMaxPictureHeight) {
        // libpng still holds its read state here, and throwing without freeing it would leak that
        // state.
        png_image_free(&png);
        throw std::runtime_error(name + ": " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                                 " pixels; a picture is at most " + std::to_string(kMaxPictureWidth) + "x" +
                                 std::to_string(kMaxPictureHeight));
    }
    // libpng converts grey, palette and 16-bit sources to this format, so the buffer can be an
    // array of Rgba, whose members lie in the same r, g, b, a order.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    // A row stride of 0 means tightly packed rows from the top down, which is the layout
    // RgbaImage::at computes with.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        const std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error(name + ": " + message);
    }
    // A successful finish has already released libpng's state, so there is nothing to free on this
    // path.
    return image;
}

}  // namespace

RgbaImage read_png(const std::string& path) {
    png_image png{};
    // libpng refuses the structure unless the version is set before the read begins.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error(path + ": " + png.message);
    return finish_read(png, path);
}

RgbaImage read_png(std::span<const std::uint8_t> bytes, const std::string& name) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw std::runtime_error(name + ": " + png.message);
    return finish_read(png, name);
}

namespace {

// Writes `pixels` (rows of `format`, indices into `colormap` for a colour-mapped one), through
// memory, so that the file is written whole or not at all.
void write_png_file(const std::string& path, int width, int height, png_uint_32 format, const void* pixels,
                    const std::uint8_t* colormap = nullptr, png_uint_32 colormap_entries = 0) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    png.colormap_entries = colormap_entries;
    png_alloc_size_t size = 0;
    // With a null buffer this call only finds the encoded size; the second call, with the same
    // arguments, fills a buffer of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, colormap))
        throw std::runtime_error(path + ": " + png.message);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels, 0, colormap))
        throw std::runtime_error(path + ": " + png.message);
    // The second call leaves the number of bytes really written in size.
    bytes.resize(size);
    if (const auto error = output::write_file(path, bytes)) throw std::runtime_error(*error);
}

}  // namespace

void write_indexed_png(const std::string& path, const IndexedImage& image) {
    // Three bytes an entry without alpha, as PNG_FORMAT_RGB_COLORMAP requires. The whole palette
    // is passed, used or not, so each index keeps its meaning.
    std::uint8_t colormap[3 * picture::kPaletteEntries];
    for (std::size_t i = 0; i < picture::kPaletteEntries; ++i) {
        const Rgba c = grb_to_rgba(image.palette[i]);
        colormap[3 * i] = c.r;
        colormap[3 * i + 1] = c.g;
        colormap[3 * i + 2] = c.b;
    }
    write_png_file(path, image.width, image.height, PNG_FORMAT_RGB_COLORMAP, image.indices.data(), colormap,
                   picture::kPaletteEntries);
}

void write_png(const std::string& path, const RgbaImage& image) {
    write_png_file(path, image.width, image.height, PNG_FORMAT_RGBA, image.pixels.data());
}

std::vector<std::uint8_t> to_planes(const IndexedImage& image) {
    // Without this check the last pixels of a line would fall into the bytes of the next one, as
    // bpl rounds down.
    if (image.width % 8 != 0) throw std::invalid_argument("picture width must be a multiple of 8");
    const std::size_t bpl = static_cast<std::size_t>(image.width) / 8;
    const std::size_t plane = bpl * static_cast<std::size_t>(image.height);
    // Must start as zeros, because the loop only sets bits and never clears one.
    std::vector<std::uint8_t> out(picture::kPlanes * plane, 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y)
        for (std::size_t x = 0; x < static_cast<std::size_t>(image.width); ++x) {
            const unsigned index = image.indices[y * static_cast<std::size_t>(image.width) + x];
            // Pixel 10 of a line is bit 0x80 >> 2 = 0x20 of byte 1; with index 5 that bit is set
            // in planes 0 and 2.
            const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
            for (std::size_t p = 0; p < picture::kPlanes; ++p)
                if (index & (1u << p)) out[p * plane + y * bpl + x / 8] |= bit;
        }
    return out;
}

IndexedImage from_planes(int width, int height, std::span<const std::uint8_t> planes, const picture::Palette& palette) {
    const std::size_t bpl = static_cast<std::size_t>(width) / 8;
    const std::size_t plane = bpl * static_cast<std::size_t>(height);
    // Longer data is accepted and its tail ignored; shorter data would be read past its end below.
    if (planes.size() < picture::kPlanes * plane) throw std::runtime_error("picture data shorter than its four planes");
    IndexedImage image{static_cast<int>(bpl * 8), height, {}, palette};
    image.indices.resize(plane * 8);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
        for (std::size_t x = 0; x < bpl * 8; ++x) {
            unsigned index = 0;
            for (std::size_t p = 0; p < picture::kPlanes; ++p)
                if (planes[p * plane + y * bpl + x / 8] & (0x80u >> (x % 8))) index |= 1u << p;
            image.indices[y * bpl * 8 + x] = static_cast<std::uint8_t>(index);
        }
    return image;
}

}  // namespace piccvt
