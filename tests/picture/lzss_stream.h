// Test helpers: a builder of LZSS streams item by item, and the decoder as the format describes
// it, one byte at a time through the ring, as the model the fast decoder must match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture/lzss.h"

namespace picture::testing {

class StreamBuilder {
public:
    StreamBuilder& literal(std::uint8_t b) {
        begin_item(true);
        bytes_.push_back(b);
        return *this;
    }
    StreamBuilder& literals(std::span<const std::uint8_t> bs) {
        for (std::uint8_t b : bs) literal(b);
        return *this;
    }
    // A reference to ring position p (0..4095) of length 3..18.
    StreamBuilder& ref(unsigned p, unsigned len) {
        begin_item(false);
        bytes_.push_back(static_cast<std::uint8_t>(p & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(((p >> 4) & 0xF0) | ((len - 3) & 0x0F)));
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void begin_item(bool literal) {
        if (items_in_group_ == 8) items_in_group_ = 0;
        if (items_in_group_ == 0) {
            flag_at_ = bytes_.size();
            bytes_.push_back(0);
        }
        if (literal) bytes_[flag_at_] = static_cast<std::uint8_t>(bytes_[flag_at_] | (1u << items_in_group_));
        ++items_in_group_;
    }
    std::vector<std::uint8_t> bytes_;
    std::size_t flag_at_ = 0;
    unsigned items_in_group_ = 0;
};

// One flag step at a time: the bound is tested before each step, any read past the input's end
// stops, output stops at the end of `out`.
inline LzssResult classic_decode(std::span<const std::uint8_t> in, std::size_t limit,
                                 std::span<std::uint8_t> out, Ring ring) {
    for (std::size_t i = 0; i < kRingStart; ++i) ring[i] = 0;
    std::size_t r = kRingStart;
    std::size_t pos = 0;
    std::size_t o = 0;
    unsigned flags = 0;
    auto get = [&](unsigned& c) {
        if (pos >= in.size()) return false;
        c = in[pos++];
        return true;
    };
    auto put = [&](std::uint8_t c) {
        if (o >= out.size()) return false;
        out[o++] = c;
        ring[r] = c;
        r = (r + 1) % kRingSize;
        return true;
    };
    while (pos < limit) {
        flags >>= 1;
        unsigned c = 0;
        if ((flags & 0x100) == 0) {
            if (!get(c)) break;
            flags = c | 0xFF00;
        }
        if (flags & 1) {
            if (!get(c)) break;
            if (!put(static_cast<std::uint8_t>(c))) return {pos, o, true};
        } else {
            unsigned i = 0;
            unsigned j = 0;
            if (!get(i) || !get(j)) break;
            const unsigned p = i | ((j & 0xF0) << 4);
            const unsigned len = (j & 0x0F) + 3;
            for (unsigned k = 0; k < len; ++k)
                if (!put(ring[(p + k) % kRingSize])) return {pos, o, true};
        }
    }
    return {pos, o, false};
}

}  // namespace picture::testing
