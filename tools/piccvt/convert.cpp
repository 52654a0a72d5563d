/*
 * Converts between indexed images and picture files in memory, and loads 16-colour palettes.
 * Encoding pads the image to whole bytes, splits it into planes and puts a header before them,
 * compressed or plain; decoding runs the other way, checking the header's size against the data
 * before it allocates. The caller passes the storage kind to both directions, since decoding does
 * not work it out from the file. Failures are thrown as std::runtime_error, including the error
 * strings the output helpers return.
 */
#include "piccvt/convert.h"

#include <array>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "output/output_file.h"
#include "piccvt/lzss_encoder.h"
#include "picture/lzss.h"
#include "picture/picture_file.h"
#include "picture/standard_palette.h"

namespace piccvt {

// Only a last extension of .ped, in either case, selects plain storage: "ART.PED" is plain, while
// a path with another extension or none is LZSS.
Storage storage_for_path(const std::string& path) {
    const auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".ped" ? Storage::Plain : Storage::Lzss;
}

IndexedImage pad_to_bytes(const IndexedImage& image) {
    if (image.width % 8 == 0) return image;
    // Rounds the width up to a multiple of 8, so 13 becomes (13 + 7) / 8 * 8 = 16; the added
    // columns on the right keep colour index 0.
    IndexedImage out{(image.width + 7) / 8 * 8, image.height, {}, image.palette};
    out.indices.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.indices[static_cast<std::size_t>(y * out.width + x)] = image.indices[static_cast<std::size_t>(y * image.width + x)];
    return out;
}

std::vector<std::uint8_t> encode_picture_file(const IndexedImage& image, Storage storage) {
    // 0xFFF8 is the widest multiple of 8 that fits the header's 16 bits. A width of 0xFFF9 would
    // pad to 0x10000, which the cast below would turn into 0.
    if (image.width <= 0 || image.height <= 0 || image.width > 0xFFF8 || image.height > 0xFFFF)
        throw std::runtime_error("picture size out of range");
    const IndexedImage padded = pad_to_bytes(image);
    const std::vector<std::uint8_t> planes = to_planes(padded);
    // The header records the padded width, so an image 13 pixels wide decodes as 16 wide.
    const picture::Header header = picture::make_header(static_cast<std::uint16_t>(padded.width),
                                                        static_cast<std::uint16_t>(padded.height), padded.palette);
    return picture::make_picture_file(header, storage == Storage::Lzss ? lzss_encode(planes) : planes);
}

IndexedImage decode_picture_file(std::span<const std::uint8_t> file, Storage storage) {
    const auto parsed = picture::parse_picture_file(file);
    if (!parsed) throw std::runtime_error("not a picture file (signature does not match)");
    const std::uint16_t width = picture::header_width(parsed->header);
    const std::uint16_t height = picture::header_height(parsed->header);
    // An empty picture is a damaged one here: no PNG can hold it. Lines are whole bytes, so a
    // picture under 8 pixels wide is empty too.
    if (width < 8 || height == 0) throw std::runtime_error("picture size out of range");
    const std::size_t size = picture::kPlanes * picture::plane_bytes(width, height);
    // Bounded: a damaged header may claim up to 2 GB of planes. Two bytes of compressed data
    // give at most one reference of kMaxMatch bytes, so refuse before allocating what the data
    // cannot fill.
    const std::size_t most = storage == Storage::Lzss ? parsed->data.size() / 2 * picture::kMaxMatch + picture::kMaxMatch
                                                      : parsed->data.size();
    // For LZSS this is only an upper bound: 5 bytes allow 5 / 2 + 1 = 3 longest matches, the extra
    // one covering the odd byte. Data that passes can still run short, which is checked after
    // decoding.
    if (size > most) throw std::runtime_error("picture size larger than its data can hold");
    std::vector<std::uint8_t> planes(size, 0);
    if (storage == Storage::Lzss) {
        std::array<std::uint8_t, picture::kRingSize> ring{};
        const auto r = picture::lzss_decode(parsed->data, parsed->data.size(), planes, ring);
        // Without this the undecoded rest of `planes` would stay zero and pass for picture
        // content.
        if (r.produced < size) throw std::runtime_error("compressed data ends before the picture does");
    } else {
        if (parsed->data.size() < size) throw std::runtime_error("picture data shorter than its four planes");
        // Bytes after the last plane are ignored.
        std::copy_n(parsed->data.begin(), size, planes.begin());
    }
    return from_planes(width, height, planes, picture::header_palette(parsed->header));
}

picture::Palette load_palette(const std::string& source) {
    // These three names always mean built-in palettes; a file called 7 has to be given as ./7.
    if (source == "0" || source == "7" || source == "9") return picture::standard_palette(source[0] - '0');
    const std::vector<std::uint8_t> bytes = read_file(source);
    // A picture file lends its header's palette, and its size and planes are not checked. Anything
    // without the signature is read as text.
    if (const auto parsed = picture::parse_picture_file(bytes)) return picture::header_palette(parsed->header);
    std::string text(bytes.begin(), bytes.end());
    std::istringstream lines(text);
    picture::Palette palette{};
    std::size_t count = 0;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            const std::string where = source + ":" + std::to_string(number) + ": ";
            // Tested before the store, so a 17th word is reported with its line number instead of
            // being written past the array.
            if (count == palette.size()) throw std::runtime_error(where + "more than 16 palette words");
            unsigned v = 0;
            const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v, 16);
            // The whole word must be hex digits: "F00" gives full green, but "0xF00" is refused
            // because parsing stops at the x.
            if (error != std::errc{} || end != word.data() + word.size() || v > 0xFFF)
                throw std::runtime_error(where + "bad palette word " + word + " (hex 0GRB, 000-FFF)");
            palette[count++] = static_cast<std::uint16_t>(v);
        }
    }
    // Too many words were refused in the loop, so this catches too few, an empty file included.
    if (count != palette.size()) throw std::runtime_error(source + ": needs 16 palette words (hex 0GRB)");
    return palette;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::string bytes;
    if (const auto error = output::read_file(path, bytes)) throw std::runtime_error(*error);
    return {bytes.begin(), bytes.end()};
}

void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (const auto error = output::write_file(path, bytes)) throw std::runtime_error(*error);
}

}  // namespace piccvt
