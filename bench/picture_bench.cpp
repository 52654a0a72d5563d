// Decoding a full-screen picture: the game's decoder against a classic byte-at-a-time one.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "piccvt/convert.h"
#include "piccvt/lzss_encoder.h"
#include "piccvt/quantise.h"
#include "picture/lzss.h"
#include "synthetic_image.h"

namespace {

constexpr std::size_t kDecoded = 128000;   // four planes of 640 x 400

// The textbook decoder: every byte goes through the ring with a modulo, one getc-like read at a time.
std::size_t classic_decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t cap,
                           std::uint8_t* ring) {
    // A stream may copy from ring positions it has not yet written, and these must read as 0 on
    // every run, not as leftovers of the last one.
    for (std::size_t i = 0; i < picture::kRingStart; ++i) ring[i] = 0;
    std::size_t r = picture::kRingStart, pos = 0, o = 0;
    unsigned flags = 0;
    while (pos < n) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            // The 0xFF00 counts the eight flag bits: one is used at once, and after seven more
            // shifts bit 8 is still set. The eighth shift clears it, which makes the test above
            // fetch a new flag byte. Starting from 0 fetches the first one the same way.
            flags = in[pos++] | 0xFF00u;
            if (pos >= n) break;
        }
        if (flags & 1) {
            const std::uint8_t c = in[pos++];
            if (o >= cap) break;
            out[o++] = c;
            ring[r] = c;
            // The mask is the modulo for a ring of 4096 bytes, so the caller's ring must be at
            // least that long.
            r = (r + 1) & 4095;
        } else {
            // A pair cut short by the end of the input ends the decoding, and what was written so
            // far still counts.
            if (pos + 2 > n) break;
            const unsigned i = in[pos++];
            const unsigned j = in[pos++];
            // The pair holds a 12-bit ring position and a length of 3 to 18. Bytes 0x34, 0x52 mean
            // position 0x534 and length 5.
            const unsigned p = i | ((j & 0xF0) << 4);
            const unsigned len = (j & 0x0F) + 3;
            for (unsigned k = 0; k < len && o < cap; ++k) {
                // Each byte is stored before the next is read, since a copy may overlap its own
                // output: starting one position behind r repeats the last byte.
                const std::uint8_t c = ring[(p + k) & 4095];
                out[o++] = c;
                ring[r] = c;
                r = (r + 1) & 4095;
            }
        }
    }
    return o;
}

// The name is a plain pointer, so it must be given a string that outlives the sample, such as a
// literal.
struct Sample {
    std::vector<std::uint8_t> stream;
    const char* name;
};

const std::vector<Sample>& samples() {
    // Built once, on the first call. The benchmarks call this before their timed loops, so
    // quantising and encoding are not measured.
    static const std::vector<Sample> all = [] {
        const auto photo = picture::testing::synthetic_photo();
        piccvt::QuantiseOptions dithered;
        dithered.dither = true;
        std::vector<Sample> s;
        // The order matters: the benchmark argument is an index into this list, 0 for the plain
        // photo and 1 for the dithered one.
        s.push_back({piccvt::lzss_encode(piccvt::to_planes(piccvt::quantise(photo, {}))), "photo"});
        s.push_back({piccvt::lzss_encode(piccvt::to_planes(piccvt::quantise(photo, dithered))), "photo_dithered"});
        return s;
    }();
    return all;
}

void BM_Decode(benchmark::State& state) {
    const Sample& sample = samples()[static_cast<std::size_t>(state.range(0))];
    std::vector<std::uint8_t> out(kDecoded);
    std::array<std::uint8_t, picture::kRingSize> ring{};
    for (auto _ : state) {
        const auto r = picture::lzss_decode(sample.stream, sample.stream.size(), out, ring);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetLabel(sample.name);
    // Counts decoded bytes, not packed ones, so that samples that pack differently can be
    // compared.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecoded));
}

void BM_DecodeStream(benchmark::State& state) {
    const Sample& sample = samples()[static_cast<std::size_t>(state.range(0))];
    std::vector<std::uint8_t> plane(64016), packed(64016);
    std::array<std::uint8_t, picture::kRingSize> ring{};
    for (auto _ : state) {
        // Reset for each run, so that the reader, which holds it by reference, starts again at the
        // head of the stream.
        std::size_t at = 0;
        const picture::ByteReader reader = [&](std::span<std::uint8_t> buf) {
            // The offset never passes the stream's size, so the subtraction cannot wrap. At the
            // end the reader returns 0.
            const std::size_t n = std::min(buf.size(), sample.stream.size() - at);
            std::copy_n(sample.stream.begin() + static_cast<std::ptrdiff_t>(at), n, buf.begin());
            at += n;
            return n;
        };
        const auto r = picture::lzss_decode_stream(reader, std::span(plane).first(64000), packed, ring);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetLabel(sample.name);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecoded));
}

void BM_ClassicDecode(benchmark::State& state) {
    const Sample& sample = samples()[static_cast<std::size_t>(state.range(0))];
    std::vector<std::uint8_t> out(kDecoded);
    std::array<std::uint8_t, picture::kRingSize> ring{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(classic_decode(sample.stream.data(), sample.stream.size(), out.data(), out.size(), ring.data()));
        benchmark::ClobberMemory();
    }
    state.SetLabel(sample.name);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDecoded));
}

BENCHMARK(BM_Decode)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeStream)->Arg(0)->Arg(1);
BENCHMARK(BM_ClassicDecode)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
