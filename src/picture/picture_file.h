// Layout of ".pex" and ".ped" files: a 30-byte signature, a 234-byte header of which the width,
// height and palette words are used, then the picture data to the end of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picture {

inline constexpr std::size_t kSignatureSize = 30;
inline constexpr std::size_t kHeaderSize = 234;
inline constexpr std::size_t kDataOffset = kSignatureSize + kHeaderSize;   // 264
inline constexpr std::size_t kHeaderWidthAt = 84;
inline constexpr std::size_t kHeaderHeightAt = 86;
inline constexpr std::size_t kHeaderPaletteAt = 92;
inline constexpr std::size_t kPaletteEntries = 16;
inline constexpr std::size_t kPlanes = 4;

// "ミラクルぽ～ん V1.0 [PED]" in Shift-JIS; a 0 byte follows it in the file.
inline constexpr std::array<std::uint8_t, 25> kSignatureText = {
    0x83, 0x7E, 0x83, 0x89, 0x83, 0x4E, 0x83, 0x8B, 0x82, 0xDB, 0x81, 0x60, 0x82, 0xF1,
    ' ', 'V', '1', '.', '0', ' ', '[', 'P', 'E', 'D', ']'};

using Header = std::array<std::uint8_t, kHeaderSize>;
using Palette = std::array<std::uint16_t, kPaletteEntries>;   // 12-bit 0GRB words

// The comparison the loader makes: at most 30 bytes, stopping after the file's first 0 byte, so
// bytes 0..24 must be the text and byte 25 must be 0. Bytes missing from a short span count as 0.
bool signature_matches(std::span<const std::uint8_t> first_bytes);

std::uint16_t header_width(const Header& header);
std::uint16_t header_height(const Header& header);
// Writes the width and height words; the other bytes stay as they are.
void set_header_size(Header& header, std::uint16_t width, std::uint16_t height);
Palette header_palette(const Header& header);

// A header with the given width, height and palette and every other byte zero.
Header make_header(std::uint16_t width, std::uint16_t height, const Palette& palette);

// Signature, header and data as one file image.
std::vector<std::uint8_t> make_picture_file(const Header& header, std::span<const std::uint8_t> data);

struct PictureFile {
    Header header{};
    std::span<const std::uint8_t> data;   // into the bytes given to parse_picture_file
};

// The file's parts, or nothing when the signature does not match. A file shorter than its header
// gives a header padded with zeros and no data.
std::optional<PictureFile> parse_picture_file(std::span<const std::uint8_t> file);

// Bytes of one plane: width / 8 per line (a remainder of the width is dropped) times the height.
inline std::size_t plane_bytes(std::uint16_t width, std::uint16_t height) {
    return static_cast<std::size_t>(width / 8) * height;
}

}  // namespace picture
