// Reading the built game directory in tests: files, and pictures decoded as the game decodes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "picture/lzss.h"
#include "picture/picture_file.h"
#include "picture/standard_palette.h"

namespace game_data {

inline std::string path(const std::string& name) { return std::string(GAME_DIR) + "/" + name; }

inline std::optional<std::vector<std::uint8_t>> read(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Picture {
    int width = 0;
    int height = 0;
    picture::Palette palette{};
    std::size_t data_bytes = 0;      // bytes after the 264-byte head
    std::size_t decoded_bytes = 0;   // what the decoder produced
    std::vector<std::uint8_t> planes;

    // Colour index of a pixel, from the four planes as the screen combines them.
    int at(int x, int y) const {
        const int bpl = width / 8;
        const std::size_t plane = static_cast<std::size_t>(bpl) * static_cast<std::size_t>(height);
        const std::size_t off = static_cast<std::size_t>(y) * static_cast<std::size_t>(bpl) + static_cast<std::size_t>(x / 8);
        const int bit = 0x80 >> (x % 8);
        int c = 0;
        for (std::size_t p = 0; p < 4; ++p)
            if ((planes[p * plane + off] & bit) != 0) c |= 1 << p;
        return c;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// ".pex" files are LZSS-decoded into a 64,016-byte plane buffer (a streamed picture may run on
// into a second one); ".ped" files hold the planes as they are.
inline std::optional<Picture> load(const std::string& name) {
    const auto bytes = read(name);
    if (!bytes) return std::nullopt;
    const auto parsed = picture::parse_picture_file(*bytes);
    if (!parsed) return std::nullopt;
    Picture p;
    p.width = picture::header_width(parsed->header);
    p.height = picture::header_height(parsed->header);
    p.palette = picture::header_palette(parsed->header);
    p.data_bytes = parsed->data.size();
    const bool compressed = name.ends_with(".pex");
    if (compressed) {
        std::vector<std::uint8_t> out(128'032);
        std::vector<std::uint8_t> ring(picture::kRingSize);
        const auto r = picture::lzss_decode(parsed->data, parsed->data.size(), out,
                                            std::span<std::uint8_t, picture::kRingSize>(ring.data(), picture::kRingSize));
        p.decoded_bytes = r.produced;
        out.resize(r.produced);
        p.planes = std::move(out);
    } else {
        p.planes.assign(parsed->data.begin(), parsed->data.end());
        p.decoded_bytes = p.planes.size();
    }
    return p;
}

}  // namespace game_data
