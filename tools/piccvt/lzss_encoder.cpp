#include "piccvt/lzss_encoder.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "picture/lzss.h"

namespace piccvt {
namespace {

using picture::kMaxMatch;
using picture::kMinMatch;
using picture::kRingSize;
using picture::kRingStart;

constexpr std::size_t kHashBits = 15;
constexpr std::size_t kHashSize = std::size_t{1} << kHashBits;
constexpr std::size_t kChainWindow = 2 * kRingSize;   // prev[] covers more than the window
constexpr std::size_t kMaxChain = 1024;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

std::size_t hash3(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

struct Match {
    std::uint16_t length = 0;
    std::uint16_t ring_pos = 0;
};

// Longest match for every data position. The text searched is the ring's 4,078 starting zeros
// followed by the data, so virtual position v sits at ring position v mod 4,096; a reference may
// reach back up to 4,096 positions (the decoder reads each ring byte before overwriting it) but
// never before virtual position 0, whose ring slots 4,078..4,095 hold stale bytes.
std::vector<Match> longest_matches(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> text(data.begin(), data.end());
    text.insert(text.begin(), kRingStart, std::uint8_t{0});
    const std::size_t m = text.size();
    std::vector<std::uint32_t> head(kHashSize, kNone);
    std::vector<std::uint32_t> prev(kChainWindow, kNone);
    std::vector<Match> best(data.size());

    auto insert = [&](std::size_t u) {
        if (u + kMinMatch > m) return;
        const std::size_t h = hash3(&text[u]);
        prev[u % kChainWindow] = head[h];
        head[h] = static_cast<std::uint32_t>(u);
    };
    for (std::size_t u = 0; u < kRingStart; ++u) insert(u);

    for (std::size_t v = kRingStart; v < m; ++v) {
        const std::size_t max_len = std::min(kMaxMatch, m - v);
        Match found;
        if (max_len >= kMinMatch) {
            const std::size_t lowest = v >= kRingSize ? v - kRingSize : 0;
            std::size_t chain = 0;
            for (std::uint32_t u = head[hash3(&text[v])]; u != kNone && u >= lowest && chain < kMaxChain;
                 u = prev[u % kChainWindow], ++chain) {
                if (text[u + found.length] != text[v + found.length]) continue;
                std::size_t len = 0;
                while (len < max_len && text[u + len] == text[v + len]) ++len;
                if (len > found.length) {
                    found.length = static_cast<std::uint16_t>(len);
                    found.ring_pos = static_cast<std::uint16_t>(u % kRingSize);
                    if (len == max_len) break;
                }
            }
        }
        if (found.length < kMinMatch) found.length = 0;
        best[v - kRingStart] = found;
        insert(v);
    }
    return best;
}

}  // namespace

std::vector<std::uint8_t> lzss_encode(std::span<const std::uint8_t> data) {
    const std::size_t n = data.size();
    const std::vector<Match> matches = longest_matches(data);

    // cost[t]: fewest bits that encode data[t..n); step[t]: the length of the item chosen at t.
    std::vector<std::uint64_t> cost(n + 1, 0);
    std::vector<std::uint8_t> step(n, 1);
    for (std::size_t t = n; t-- > 0;) {
        cost[t] = 9 + cost[t + 1];
        for (std::size_t len = kMinMatch; len <= matches[t].length; ++len) {
            const std::uint64_t c = 17 + cost[t + len];
            if (c <= cost[t]) {
                cost[t] = c;
                step[t] = static_cast<std::uint8_t>(len);
            }
        }
    }

    std::vector<std::uint8_t> out;
    out.reserve(cost[0] / 8 + 16);
    std::size_t flag_at = 0;
    unsigned items = 8;
    for (std::size_t t = 0; t < n; t += step[t]) {
        if (items == 8) {
            flag_at = out.size();
            out.push_back(0);
            items = 0;
        }
        if (step[t] == 1) {
            out[flag_at] = static_cast<std::uint8_t>(out[flag_at] | (1u << items));
            out.push_back(data[t]);
        } else {
            const unsigned p = matches[t].ring_pos;
            out.push_back(static_cast<std::uint8_t>(p & 0xFF));
            out.push_back(static_cast<std::uint8_t>(((p >> 4) & 0xF0) | (step[t] - kMinMatch)));
        }
        ++items;
    }
    return out;
}

}  // namespace piccvt
