#include "host/dump.h"

#include <png.h>

#include <utility>

#include "machine/cp932.h"
#include "output/output_file.h"

namespace pc98::host {

namespace {

void append_to(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

}  // namespace

// Encoded in memory, then written whole through a temporary file: a dump is never half a file.
bool write_png(const std::string& path, std::span<const uint32_t> argb, int width, int height, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "libpng failed";
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    std::vector<uint8_t> bytes;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "cannot encode " + path;
        return false;
    }
    png_set_write_fn(png, &bytes, append_to, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(p >> 16);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (auto failed = output::write_file(path, bytes)) {
        if (error) *error = std::move(*failed);
        return false;
    }
    return true;
}

std::vector<uint32_t> read_png(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

std::array<std::string, kTextRows> text_rows(const MachineState& s) {
    std::array<std::string, kTextRows> rows;
    const auto offsets = displayed_row_offsets(s);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::array<uint16_t, kTextColumns> cells{};
        for (size_t c = 0; c < cells.size(); ++c) {
            const size_t at = (offsets[r] + 2 * c) % kTextPlaneBytes;
            cells[c] = static_cast<uint16_t>(s.text[at] | (s.text[at + 1] << 8));
        }
        std::string line = cells_row_to_utf8(cells);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        rows[r] = std::move(line);
    }
    return rows;
}

bool write_dump(const MachineState& s, const std::string& dir, const std::string& name) {
    std::vector<uint32_t> frame(kFramePixels);
    render_frame(s, FrameSpan(frame.data(), kFramePixels));
    const bool png_written = write_png(dir + "/" + name + ".png", frame, kScreenWidth, kScreenHeight);
    std::string text;
    for (const std::string& row : text_rows(s)) text += row + "\n";
    return !output::write_file(dir + "/" + name + ".txt", text) && png_written;
}

}  // namespace pc98::host
