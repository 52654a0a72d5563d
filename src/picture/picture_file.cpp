/*
 * Converts between the bytes of a picture file and its header and data, in both directions.
 * Parsing checks the signature, copies the header and leaves the data as a view into the caller's
 * bytes, which must outlive the result. Building writes the same parts in the order parsing
 * expects. The header's words pass through two helpers that fix the order as low byte first,
 * whatever the host's.
 */
#include "picture/picture_file.h"

#include <algorithm>

namespace picture {
namespace {

std::uint16_t word_at(const Header& header, std::size_t at) {
    // Bytes 0x80, 0x02 give 0x0280, which is 640.
    return static_cast<std::uint16_t>(header[at] | (header[at + 1] << 8));
}

void put_word(Header& header, std::size_t at, std::uint16_t value) {
    header[at] = static_cast<std::uint8_t>(value & 0xFF);
    header[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

bool signature_matches(std::span<const std::uint8_t> first_bytes) {
    for (std::size_t i = 0; i <= kSignatureText.size(); ++i) {
        const std::uint8_t want = i < kSignatureText.size() ? kSignatureText[i] : 0;
        const std::uint8_t got = i < first_bytes.size() ? first_bytes[i] : 0;
        if (got != want) return false;
    }
    return true;
}

std::uint16_t header_width(const Header& header) { return word_at(header, kHeaderWidthAt); }
std::uint16_t header_height(const Header& header) { return word_at(header, kHeaderHeightAt); }

void set_header_size(Header& header, std::uint16_t width, std::uint16_t height) {
    put_word(header, kHeaderWidthAt, width);
    put_word(header, kHeaderHeightAt, height);
}

Palette header_palette(const Header& header) {
    Palette palette{};
    // Entry i lies at 92 + 2 * i, so the sixteen entries fill header bytes 92 to 123.
    for (std::size_t i = 0; i < kPaletteEntries; ++i) palette[i] = word_at(header, kHeaderPaletteAt + 2 * i);
    return palette;
}

Header make_header(std::uint16_t width, std::uint16_t height, const Palette& palette) {
    Header header{};
    set_header_size(header, width, height);
    for (std::size_t i = 0; i < kPaletteEntries; ++i)
        put_word(header, kHeaderPaletteAt + 2 * i, static_cast<std::uint16_t>(palette[i] & 0x0FFF));
    return header;
}

std::vector<std::uint8_t> make_picture_file(const Header& header, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> file;
    file.reserve(kDataOffset + data.size());
    file.insert(file.end(), kSignatureText.begin(), kSignatureText.end());
    // Pads the 25 text bytes with zeros to 30; the first of them is the closing 0 that
    // signature_matches demands.
    file.resize(kSignatureSize, 0);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::optional<PictureFile> parse_picture_file(std::span<const std::uint8_t> file) {
    // The minimum is needed because taking more bytes than a span holds is undefined.
    if (!signature_matches(file.first(std::min(file.size(), kSignatureSize)))) return std::nullopt;
    PictureFile parsed;
    if (file.size() > kSignatureSize) {
        // A 100-byte file yields 70 header bytes here; the other 164 keep the zeros they were
        // initialised with.
        const auto head = file.subspan(kSignatureSize, std::min(file.size() - kSignatureSize, kHeaderSize));
        std::copy(head.begin(), head.end(), parsed.header.begin());
    }
    if (file.size() > kDataOffset) parsed.data = file.subspan(kDataOffset);
    return parsed;
}

}  // namespace picture
