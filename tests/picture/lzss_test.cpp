#include "picture/lzss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "lzss_stream.h"

namespace picture {
namespace {

using testing::classic_decode;
using testing::StreamBuilder;
using Bytes = std::vector<std::uint8_t>;

struct Decoded {
    Bytes out;
    LzssResult result;
};

Decoded decode(const Bytes& in, std::size_t out_size = 1024, std::array<std::uint8_t, kRingSize>* ring_in = nullptr) {
    std::array<std::uint8_t, kRingSize> local{};
    auto& ring = ring_in ? *ring_in : local;
    Decoded d{Bytes(out_size, 0xEE), {}};
    d.result = lzss_decode(in, in.size(), d.out, ring);
    d.out.resize(d.result.produced);
    return d;
}

Bytes iota_bytes(std::size_t n, std::uint8_t first) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

TEST(LzssDecode, LiteralsOnly) {
    const Bytes text = iota_bytes(20, 1);   // more than one flag group
    EXPECT_EQ(decode(StreamBuilder().literals(text).bytes()).out, text);
}

TEST(LzssDecode, FirstReferenceToPositionZeroGivesZeros) {
    EXPECT_EQ(decode(StreamBuilder().ref(0, 3).bytes()).out, (Bytes{0, 0, 0}));
}

TEST(LzssDecode, LowNibbleFifteenCopiesEighteenBytes) {
    const Bytes text = iota_bytes(18, 100);
    const Decoded d = decode(StreamBuilder().literals(text).ref(kRingStart, 18).bytes());
    ASSERT_EQ(d.out.size(), 36u);
    EXPECT_TRUE(std::equal(text.begin(), text.end(), d.out.begin() + 18));
}

TEST(LzssDecode, ReadPastRingEndWrapsToZero) {
    // 18 literals fill 4078..4095, so the write position is back at 0. A reference from 4090 of
    // length 10 reads 4090..4095, then 0..3, which it has itself just written.
    const Bytes text = iota_bytes(18, 1);
    const Decoded d = decode(StreamBuilder().literals(text).ref(4090, 10).bytes());
    const Bytes tail(d.out.begin() + 18, d.out.end());
    EXPECT_EQ(tail, (Bytes{13, 14, 15, 16, 17, 18, 13, 14, 15, 16}));
}

TEST(LzssDecode, ReferenceToByteBeingWrittenRepeatsIt) {
    const Decoded d = decode(StreamBuilder().literal(0x5A).ref(kRingStart, 18).bytes());
    EXPECT_EQ(d.out, Bytes(19, 0x5A));
}

TEST(LzssDecode, ShortOverlapRepeatsPattern) {
    const Decoded d = decode(StreamBuilder().literal(1).literal(2).literal(3).ref(kRingStart, 10).bytes());
    EXPECT_EQ(d.out, (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}));
}

TEST(LzssDecode, ReferenceToWritePositionReadsBytesFromFullRingAgo) {
    // After 4,096 bytes the write position is back at 4,078; a reference there reads the oldest byte.
    StreamBuilder s;
    Bytes want;
    for (int i = 0; i < 4096; ++i) {
        const auto b = static_cast<std::uint8_t>(i * 7 + 3);
        s.literal(b);
        want.push_back(b);
    }
    s.ref(kRingStart, 5);
    want.insert(want.end(), want.begin(), want.begin() + 5);
    EXPECT_EQ(decode(s.bytes(), 8192).out, want);
}

TEST(LzssDecode, RingTailKeepsPreviousDecode) {
    // Only 0..4077 are cleared, so an early reference to 4090 sees what an earlier picture left there.
    std::array<std::uint8_t, kRingSize> ring{};
    ring.fill(0x77);
    const Decoded d = decode(StreamBuilder().ref(4090, 3).ref(10, 3).bytes(), 1024, &ring);
    EXPECT_EQ(d.out, (Bytes{0x77, 0x77, 0x77, 0, 0, 0}));
    EXPECT_EQ(ring[100], 0);
    EXPECT_EQ(ring[kRingStart], 0x77);   // written back by the decode itself
    EXPECT_EQ(ring[kRingStart + 6], 0x77);
}

TEST(LzssDecode, RingHoldsLastOutputAfterwards) {
    const Bytes text = iota_bytes(30, 1);
    std::array<std::uint8_t, kRingSize> ring{};
    decode(StreamBuilder().literals(text).bytes(), 1024, &ring);
    for (std::size_t t = 0; t < text.size(); ++t) EXPECT_EQ(ring[(kRingStart + t) % kRingSize], text[t]) << t;
}

TEST(LzssDecode, BoundTestedOnlyBeforeEachStep) {
    // The limit falls inside the second item: that item is still completed from the bytes past
    // the limit, and no further step starts.
    const Bytes in = StreamBuilder().literal(9).ref(kRingStart, 4).literal(8).bytes();
    std::array<std::uint8_t, kRingSize> ring{};
    Bytes out(64, 0xEE);
    const LzssResult r = lzss_decode(in, 3, out, ring);   // flag, literal, first byte of the reference
    EXPECT_EQ(r.produced, 5u);
    EXPECT_EQ(r.consumed, 4u);
    EXPECT_EQ(out[5], 0xEE);
}

TEST(LzssDecode, ReadsStopAtEndOfInput) {
    // A stream cut in the middle of a reference ends there, without output for it.
    Bytes in = StreamBuilder().literal(1).ref(kRingStart, 3).bytes();
    in.pop_back();
    std::array<std::uint8_t, kRingSize> ring{};
    Bytes out(64, 0xEE);
    const LzssResult r = lzss_decode(in, 1000, out, ring);
    EXPECT_EQ(r.produced, 1u);
    EXPECT_EQ(out[1], 0xEE);
}

TEST(LzssDecode, OutputCutAtBufferEnd) {
    Bytes out(40, 0xEE);
    Bytes backing(48, 0xCC);
    std::array<std::uint8_t, kRingSize> ring{};
    StreamBuilder s;
    for (int i = 0; i < 8; ++i) s.ref(0, 18);
    const auto in = s.bytes();
    const LzssResult r = lzss_decode(in, in.size(), std::span(backing).first(40), ring);
    EXPECT_TRUE(r.output_full);
    EXPECT_EQ(r.produced, 40u);
    EXPECT_TRUE(std::all_of(backing.begin(), backing.begin() + 40, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(backing.begin() + 40, backing.end(), [](auto b) { return b == 0xCC; }));
}

// Random streams of every kind of item, limits anywhere and outputs of any size: the fast decoder
// gives the same output and leaves the same ring as the byte-at-a-time one.
TEST(LzssDecode, MatchesClassicDecoderOnRandomStreams) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        const std::size_t in_size = rng() % (round < 200 ? 64 : 6000);
        Bytes in(in_size);
        for (auto& b : in) b = static_cast<std::uint8_t>(rng());
        if (round % 3 == 0)   // mostly references, many of them long and overlapping
            for (std::size_t k = 0; k < in.size(); k += 17) in[k] = static_cast<std::uint8_t>(rng() & rng() & rng());
        const std::size_t limit = round % 4 == 0 ? rng() % (in_size + 4) : in_size;
        const std::size_t out_size = round % 5 == 0 ? rng() % 4000 : 100000;

        std::array<std::uint8_t, kRingSize> ring_a{};
        for (auto& b : ring_a) b = static_cast<std::uint8_t>(rng());
        auto ring_b = ring_a;
        Bytes out_a(out_size, 0xEE);
        Bytes out_b(out_size, 0xEE);
        const LzssResult a = lzss_decode(in, limit, out_a, ring_a);
        const LzssResult b = classic_decode(in, limit, out_b, ring_b);
        ASSERT_EQ(a.produced, b.produced) << "round " << round;
        ASSERT_EQ(a.output_full, b.output_full) << "round " << round;
        if (!a.output_full) {
            ASSERT_EQ(a.consumed, b.consumed) << "round " << round;
        }
        ASSERT_EQ(out_a, out_b) << "round " << round;
        ASSERT_EQ(ring_a, ring_b) << "round " << round;
    }
}

// The streamed decode writes its first 64,000 bytes to one buffer and the rest to the other.
class LzssStream : public ::testing::Test {
protected:
    static constexpr std::size_t kBufferSize = 64016;
    static constexpr std::size_t kSplit = 64000;

    LzssResult run(const Bytes& in, std::size_t chunk = 333) {
        std::size_t at = 0;
        ByteReader reader = [&](std::span<std::uint8_t> buf) {
            const std::size_t n = std::min({buf.size(), chunk, in.size() - at});
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), n, buf.begin());
            at += n;
            return n;
        };
        return lzss_decode_stream(reader, std::span(plane).first(kSplit), packed, ring);
    }

    static Bytes stream_of(std::size_t n) {
        StreamBuilder s;
        Bytes want;
        for (std::size_t i = 0; i < n; ++i) {
            const auto b = static_cast<std::uint8_t>(i % 251);
            s.literal(b);
            want.push_back(b);
        }
        return s.bytes();
    }

    Bytes plane = Bytes(kBufferSize, 0xEE);
    Bytes packed = Bytes(kBufferSize, 0xEE);
    std::array<std::uint8_t, kRingSize> ring{};
};

TEST_F(LzssStream, ExactlySplitSizeLeavesSecondBufferUntouched) {
    const LzssResult r = run(stream_of(kSplit));
    EXPECT_EQ(r.produced, kSplit);
    EXPECT_EQ(plane[kSplit - 1], (kSplit - 1) % 251);
    EXPECT_EQ(plane[kSplit], 0xEE);
    EXPECT_TRUE(std::all_of(packed.begin(), packed.end(), [](auto b) { return b == 0xEE; }));
}

TEST_F(LzssStream, ByteAfterSplitGoesToSecondBufferStart) {
    const LzssResult r = run(stream_of(kSplit + 1));
    EXPECT_EQ(r.produced, kSplit + 1);
    EXPECT_EQ(plane[kSplit], 0xEE);   // the tail of the first buffer is not part of the stream
    EXPECT_EQ(packed[0], kSplit % 251);
    EXPECT_EQ(packed[1], 0xEE);
}

TEST_F(LzssStream, FullScreenPictureFits) {
    StreamBuilder s;
    s.literal(0xAB);
    for (int i = 0; i < 128000 / 18; ++i) s.ref(kRingStart, 18);
    const LzssResult r = run(s.bytes(), 4096);
    EXPECT_EQ(r.produced, 1 + (128000 / 18) * 18u);
    EXPECT_FALSE(r.output_full);
    EXPECT_EQ(packed[127000 - kSplit], 0xAB);
}

TEST_F(LzssStream, OverlongStreamCutAtSecondBufferEnd) {
    StreamBuilder s;
    for (int i = 0; i < 9000; ++i) s.ref(0, 18);   // 162,000 bytes of zeros
    const LzssResult r = run(s.bytes());
    EXPECT_TRUE(r.output_full);
    EXPECT_EQ(r.produced, kSplit + kBufferSize);
    EXPECT_EQ(packed[kBufferSize - 1], 0);
    EXPECT_EQ(plane[kSplit], 0xEE);
}

}  // namespace
}  // namespace picture
