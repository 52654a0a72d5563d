// Picture files to and from indexed images.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "piccvt/image.h"

namespace piccvt {

enum class Storage { Lzss, Plain };   // ".pex" and ".ped"

// By extension: ".ped" is plain, anything else LZSS.
Storage storage_for_path(const std::string& path);

// Widens the image to a multiple of 8 pixels with colour 0 on the right.
IndexedImage pad_to_bytes(const IndexedImage& image);

std::vector<std::uint8_t> encode_picture_file(const IndexedImage& image, Storage storage);

// Reads a picture file as the game would decode it; throws std::runtime_error on a bad file.
IndexedImage decode_picture_file(std::span<const std::uint8_t> file, Storage storage);

// A palette named as the game's standard ones ("0", "7", "9"), a text file of 16 hex 0GRB words,
// or a picture file whose header palette is taken.
picture::Palette load_palette(const std::string& source);

std::vector<std::uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace piccvt
