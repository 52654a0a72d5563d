// LZSS encoder for picture data, the inverse of picture::lzss_decode.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace piccvt {

// An optimal parse for the format's fixed item costs (9 bits a literal, 17 a reference): the
// longest match at every position comes from hash chains over the last 4,096 bytes and the
// zeros the decoder's ring starts with; a shortest-path pass then picks the items.
std::vector<std::uint8_t> lzss_encode(std::span<const std::uint8_t> data);

}  // namespace piccvt
