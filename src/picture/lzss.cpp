#include "picture/lzss.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace picture {
namespace {

constexpr std::size_t kRingMask = kRingSize - 1;
constexpr std::size_t kGroupInput = 1 + 8 * 2;         // a flag byte and eight references
constexpr std::size_t kGroupOutput = 8 * kMaxMatch;    // eight references of the longest length

template <std::size_t N>
inline void copy_fixed(std::uint8_t* dst, const std::uint8_t* src) {
    std::uint8_t tmp[N];
    std::memcpy(tmp, src, N);
    std::memcpy(dst, tmp, N);
}

// Copies len bytes (N..2N) with two N-byte copies from both ends, each loaded before it is
// stored, so no byte outside [dst, dst + len) is touched.
template <std::size_t N>
inline void copy_both_ends(std::uint8_t* dst, const std::uint8_t* src, std::size_t len) {
    std::uint8_t a[N];
    std::uint8_t b[N];
    std::memcpy(a, src, N);
    std::memcpy(b, src + len - N, N);
    std::memcpy(dst, a, N);
    std::memcpy(dst + len - N, b, N);
}

// Copies len bytes (3..18) that do not overlap their source.
inline void copy_disjoint(std::uint8_t* dst, const std::uint8_t* src, std::size_t len) {
    if (len >= 9) {
        if (len >= 17) copy_both_ends<16>(dst, src, len);
        else copy_both_ends<8>(dst, src, len);
    } else if (len >= 4) {
        copy_both_ends<4>(dst, src, len);
    } else {
        copy_fixed<2>(dst, src);
        dst[2] = src[2];
    }
}

// A reference whose source lies wholly in the output already written.
inline void copy_from_output(std::uint8_t* dst, std::size_t dist, std::size_t len) {
    const std::uint8_t* src = dst - dist;
    if (dist >= len) {
        copy_disjoint(dst, src, len);
    } else if (dist == 1) {
        std::memset(dst, src[0], len);
    } else {
        // The item reads bytes it is still writing: the pattern of the last dist bytes repeats.
        for (std::size_t k = 0; k < len; ++k) dst[k] = src[k];
    }
}

// Ring offset of the byte `dist` positions before write position r, counting the byte at r
// itself as 4,096 back: the copy reads each position before it overwrites it.
inline std::size_t distance_back(std::size_t r, std::size_t p) { return ((r - p - 1) & kRingMask) + 1; }

struct Decoder {
    const std::uint8_t* in;
    std::size_t in_size;
    std::size_t limit;
    std::uint8_t* out;
    std::size_t out_size;
    const std::uint8_t* ring;   // the ring as the decode started (0..4077 already cleared)

    std::size_t pos = 0;
    std::size_t o = 0;
    unsigned flags = 0;
    unsigned flags_left = 0;
    bool full = false;

    // The byte `dist` back from output position t, from the output or from the starting ring.
    std::uint8_t history(std::size_t t, std::size_t dist) const {
        if (dist <= t) return out[t - dist];
        return ring[(kRingStart + kRingSize + t - dist) & kRingMask];
    }

    void copy_reference(std::size_t p, std::size_t len) {
        const std::size_t dist = distance_back((kRingStart + o) & kRingMask, p);
        if (dist <= o) {
            copy_from_output(out + o, dist, len);
        } else {
            for (std::size_t k = 0; k < len; ++k) out[o + k] = history(o + k, dist);
        }
        o += len;
    }

    // Whole groups of eight items while a group can neither reach the input bound nor overflow.
    void fast_groups() {
        const std::size_t in_end = std::min(limit, in_size);
        while (flags_left == 0 && pos + kGroupInput <= in_end && o + kGroupOutput <= out_size) {
            unsigned c = in[pos++];
            for (int b = 0; b < 8; ++b, c >>= 1) {
                if (c & 1u) {
                    out[o++] = in[pos++];
                } else {
                    const std::size_t i = in[pos];
                    const std::size_t j = in[pos + 1];
                    pos += 2;
                    copy_reference(i | ((j & 0xF0u) << 4), (j & 0x0Fu) + kMinMatch);
                }
            }
        }
    }

    // One flag step with every bound tested; false ends the decode.
    bool step() {
        if (pos >= limit) return false;
        if (flags_left == 0) {
            if (pos >= in_size) return false;
            flags = in[pos++];
            flags_left = 8;
        }
        const bool literal = (flags & 1u) != 0;
        flags >>= 1;
        --flags_left;
        if (literal) {
            if (pos >= in_size) return false;
            // Bounded: a stream that decodes to more than the output holds is cut at its end.
            if (o >= out_size) {
                full = true;
                return false;
            }
            out[o++] = in[pos++];
            return true;
        }
        if (in_size - pos < 2) {
            pos = in_size;
            return false;
        }
        const std::size_t i = in[pos];
        const std::size_t j = in[pos + 1];
        pos += 2;
        const std::size_t p = i | ((j & 0xF0u) << 4);
        const std::size_t len = (j & 0x0Fu) + kMinMatch;
        if (out_size - o < len) {
            // Bounded: the part of a reference that would pass the output's end is dropped.
            const std::size_t dist = distance_back((kRingStart + o) & kRingMask, p);
            for (std::size_t t = o; t < out_size; ++t) out[t] = history(t, dist);
            o = out_size;
            full = true;
            return false;
        }
        copy_reference(p, len);
        return true;
    }

    void run() {
        for (;;) {
            fast_groups();
            if (!step()) return;
        }
    }
};

void store_ring_tail(std::span<const std::uint8_t> out, Ring ring) {
    const std::size_t keep = std::min(out.size(), kRingSize);
    for (std::size_t t = out.size() - keep; t < out.size();) {
        const std::size_t r = (kRingStart + t) & kRingMask;
        const std::size_t run = std::min(kRingSize - r, out.size() - t);
        std::memcpy(ring.data() + r, out.data() + t, run);
        t += run;
    }
}

}  // namespace

LzssResult lzss_decode(std::span<const std::uint8_t> in, std::size_t limit,
                       std::span<std::uint8_t> out, Ring ring) {
    std::fill(ring.begin(), ring.begin() + kRingStart, std::uint8_t{0});
    Decoder d{in.data(), in.size(), limit, out.data(), out.size(), ring.data()};
    d.run();
    store_ring_tail(out.first(d.o), ring);
    return {d.pos, d.o, d.full};
}

LzssResult lzss_decode_stream(const ByteReader& read, std::span<std::uint8_t> first,
                              std::span<std::uint8_t> rest, Ring ring) {
    const std::size_t out_cap = first.size() + rest.size();
    // Bounded: a literal costs at most 9/8 of an input byte, so no more input than this can
    // produce output that fits; what lies past it in the stream is never read.
    const std::size_t in_cap = out_cap + out_cap / 8 + 2 * kGroupInput;
    std::vector<std::uint8_t> input(in_cap);
    std::size_t got = 0;
    while (got < in_cap) {
        const std::size_t n = read(std::span<std::uint8_t>(input).subspan(got));
        if (n == 0) break;
        got += std::min(n, in_cap - got);
    }
    std::vector<std::uint8_t> scratch(out_cap);
    const LzssResult result = lzss_decode(std::span<const std::uint8_t>(input).first(got), got, scratch, ring);
    const std::size_t to_first = std::min(result.produced, first.size());
    std::copy_n(scratch.begin(), to_first, first.begin());
    std::copy_n(scratch.begin() + static_cast<std::ptrdiff_t>(to_first), result.produced - to_first, rest.begin());
    return result;
}

}  // namespace picture
