// Arbitrary files through the file reader and both decode paths, at the game's buffer sizes;
// the fast decoder must also agree with the byte-at-a-time model on every input.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "picture/lzss_stream.h"
#include "picture/lzss.h"
#include "picture/picture_file.h"

namespace {

constexpr std::size_t kBufferSize = 64016;
constexpr std::size_t kStreamSplit = 64000;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto parsed = picture::parse_picture_file(file);
    const auto body = parsed ? parsed->data : file;   // raw streams too, without a header
    std::array<std::uint8_t, picture::kRingSize> ring;
    ring.fill(size > 0 ? data[0] : 0);   // a tail left by some earlier picture
    auto ring_model = ring;

    // Kind 3: data read into the packed buffer (at most 64,000 bytes), decoded into the plane buffer.
    std::vector<std::uint8_t> packed(kBufferSize, 0x5A);
    const std::size_t n = std::min(body.size(), kStreamSplit);
    std::copy_n(body.begin(), n, packed.begin());
    std::vector<std::uint8_t> plane(kBufferSize, 0);
    std::vector<std::uint8_t> model(kBufferSize, 0);
    const auto a = picture::lzss_decode(packed, n, plane, ring);
    const auto b = picture::testing::classic_decode(packed, n, model, ring_model);
    check(a.produced == b.produced && plane == model && ring == ring_model);

    // Kind 10: the whole stream, split over the two buffers.
    std::size_t at = 0;
    const picture::ByteReader reader = [&](std::span<std::uint8_t> buf) {
        const std::size_t k = std::min({buf.size(), body.size() - at, std::size_t{977}});
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(at), k, buf.begin());
        at += k;
        return k;
    };
    std::vector<std::uint8_t> first(kBufferSize, 0xEE);
    std::vector<std::uint8_t> rest(kBufferSize, 0xEE);
    const auto c = picture::lzss_decode_stream(reader, std::span(first).first(kStreamSplit), rest, ring);
    check(c.produced <= kStreamSplit + kBufferSize);
    check(std::all_of(first.begin() + kStreamSplit, first.end(), [](auto v) { return v == 0xEE; }));

    // Small outputs: the cut at the bound.
    std::vector<std::uint8_t> small(size % 97, 0);
    const auto d = picture::lzss_decode(body, body.size(), small, ring);
    check(d.produced <= small.size());
    return 0;
}
