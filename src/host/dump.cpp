/*
 * Turns a frame into PNG bytes, reads PNG files back and extracts the text screen as UTF-8 lines.
 * Both PNG writers go through png_rows(), which lays the pixels out as RGB or palette indices, and
 * encode_png(), which collects the result in a vector, so no output is written until encoding has
 * succeeded. write_dump() joins the two sides: it renders the machine state, writes the picture,
 * then the text under the same name.
 */
#include "host/dump.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "machine/cp932.h"
#include "output/output_file.h"

namespace pc98::host {

namespace {

// libpng's write callback: the io pointer is the vector given to png_set_write_fn, which must
// outlive the writing.
void append_to(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but with a null callback libpng would use its default, which treats the
// io pointer as a FILE.
void no_flush(png_structp) {}

}  // namespace

namespace {

// A frame ready for libpng: its rows as RGB bytes, or as indices into a palette.
struct PngRows {
    int width = 0, height = 0;
    std::vector<png_color> palette;  // empty: RGB
    std::vector<uint8_t> bytes;      // row by row
};

// argb must hold width * height pixels, since encode_png() walks the bytes by those sizes. Colours
// are numbered by first appearance: red, blue, red gives the bytes 0, 1, 0 and a palette of two.
PngRows png_rows(std::span<const uint32_t> argb, int width, int height, bool indexed) {
    PngRows r{width, height, {}, {}};
    if (indexed) {
        // At most 256 colours (a frame has a few dozen); one with more is written as RGB.
        std::vector<uint32_t> seen;
        r.bytes.resize(argb.size());
        for (size_t i = 0; i < argb.size() && indexed; ++i) {
            // Alpha is dropped, so pixels that differ only there share an entry.
            const uint32_t rgb = argb[i] & 0xFFFFFF;
            size_t k = 0;
            while (k < seen.size() && seen[k] != rgb) ++k;
            if (k == seen.size()) {
                // The 257th colour ends the loop; its index, 256, does not fit a byte, but the RGB
                // pass below overwrites the whole buffer.
                if (seen.size() == 256) indexed = false;
                seen.push_back(rgb);
            }
            r.bytes[i] = static_cast<uint8_t>(k);
        }
        if (indexed) {
            for (uint32_t c : seen)
                r.palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
            return r;
        }
    }
    r.bytes.resize(argb.size() * 3);
    for (size_t i = 0; i < argb.size(); ++i) {
        r.bytes[3 * i] = static_cast<uint8_t>(argb[i] >> 16);
        r.bytes[3 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
        r.bytes[3 * i + 2] = static_cast<uint8_t>(argb[i]);
    }
    return r;
}

// The PNG file's bytes, encoded in memory; false when libpng failed.
bool encode_png(const PngRows& rows, std::vector<uint8_t>& bytes, const std::string& name, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "libpng failed";
        return false;
    }
    // libpng reports an error in the calls below by jumping back here, where setjmp then returns
    // nonzero. bytes may hold part of a picture by then, so callers must not use it after false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error) *error = "cannot encode " + name;
        return false;
    }
    const bool indexed = !rows.palette.empty();
    png_set_write_fn(png, &bytes, append_to, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes it out.
    if (indexed) png_set_PLTE(png, info, rows.palette.data(), static_cast<int>(rows.palette.size()));
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(rows.width) * (indexed ? 1 : 3);
    for (int y = 0; y < rows.height; ++y) png_write_row(png, &rows.bytes[static_cast<size_t>(y) * stride]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Encoded in memory, then written whole through a temporary file: a dump is never half a file.
bool write_png(const std::string& path, std::span<const uint32_t> argb, int width, int height, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!encode_png(png_rows(argb, width, height, false), bytes, path, error)) return false;
    if (auto failed = output::write_file(path, bytes)) {
        if (error) *error = std::move(*failed);
        return false;
    }
    return true;
}

bool write_indexed_png(std::FILE* f, std::span<const uint32_t> argb, int width, int height, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!encode_png(png_rows(argb, width, height, true), bytes, "the picture", error)) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        if (error) *error = std::string("cannot write the picture: ") + std::strerror(errno);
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
    // A row stride of 0 means rows packed without gaps, matching the buffer. On failure width and
    // height keep the caller's values.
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
            // The plane wraps round at its end. Only the low byte's offset is reduced, so row
            // offsets and plane size must be even for at + 1 to stay inside.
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
    // write_file returns a message on failure, so ! means success. The text is written even if the
    // picture failed, because png_written is tested last.
    return !output::write_file(dir + "/" + name + ".txt", text) && png_written;
}

}  // namespace pc98::host
