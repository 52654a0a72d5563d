// Putting a 64 x 64 sixteen-colour bitmap at unaligned positions in each raster mode: the plane
// blitter against a straightforward pixel-by-pixel put of the same bitmap.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "host/headless_host.h"
#include "machine/machine.h"
#include "screen/blitter.h"
#include "screen/graphics.h"

namespace {

// Each plane of the bitmap takes 8 x 64 = 512 bytes, and the four follow one another after a
// 4-byte header.
constexpr int kSize = 64, kBpl = kSize / 8, kPlanes = 4;
// x mod 8 from 1 to 7, and odd and even byte columns.
constexpr std::array<std::array<int16_t, 2>, 8> kPositions = {
    {{3, 5}, {77, 40}, {150, 101}, {229, 170}, {306, 233}, {389, 300}, {460, 17}, {573, 321}}};

// Registers its machine as the current one, because put_bitmap is given no machine. Two scenes
// must not be alive at once: the second would take over the pointer and clear it when destroyed.
struct Scene {
    pc98::host::HeadlessHost host{pc98::host::HeadlessOptions{}};
    pc98::Machine machine{pc98::MachineConfig{}, host};
    std::vector<uint8_t> bitmap = std::vector<uint8_t>(4 + kPlanes * kBpl * kSize);

    Scene() {
        pc98::set_current_machine(&machine);
        game::sixteen_colour = 1;
        std::mt19937 rng(98);
        for (auto& plane : machine.state().planes[0])
            for (auto& b : plane) b = static_cast<uint8_t>(rng());
        // Width and height go in bytes 0 and 2; bytes 1 and 3 keep the zeros the vector was filled
        // with.
        bitmap[0] = kSize;
        bitmap[2] = kSize;
        // Combining two random bytes leaves each bit set one time in four, so about a third of the
        // pixels (81 in 256) have colour 0, which mode 5 skips.
        for (size_t i = 4; i < bitmap.size(); ++i) bitmap[i] = static_cast<uint8_t>(rng() & rng());
    }
    // This body runs before the members are destroyed, so the pointer is cleared while the machine
    // still exists.
    ~Scene() { pc98::set_current_machine(nullptr); }
};

int bit_of(const uint8_t* p, int x) { return (p[x / 8] >> (7 - x % 8)) & 1; }

// The baseline: every pixel of every plane read, combined and written back on its own.
void put_pixel_by_pixel(pc98::Machine& m, int x0, int y0, const uint8_t* bitmap, int mode) {
    const uint8_t* data = bitmap + 4;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int colour = 0;
            for (int p = 0; p < kPlanes; ++p) colour |= bit_of(data + p * kBpl * kSize + y * kBpl, x) << p;
            for (int p = 0; p < kPlanes; ++p) {
                // Nothing is clipped here, so the whole bitmap must lie on the page. The furthest
                // position, 573, 321, ends at 636, 384.
                uint8_t& d = m.plane(0, p)[static_cast<size_t>((y0 + y) * 80 + (x0 + x) / 8)];
                const int bit = 7 - (x0 + x) % 8;
                const int s = (colour >> p) & 1, old = (d >> bit) & 1;
                int v = old;
                switch (mode) {
                    case 0: v = s; break;
                    case 1: v = !s; break;
                    case 2: v = old | s; break;
                    case 3: v = old & s; break;
                    case 4: v = old ^ s; break;
                    // Colour 0 is transparent. For another colour every plane is written, zeros
                    // included, so that none of the old colour shows through.
                    default: v = colour ? s : old; break;
                }
                d = static_cast<uint8_t>((d & ~(1 << bit)) | (v << bit));
            }
        }
}

void BM_PutBitmap(benchmark::State& state) {
    Scene scene;
    const auto mode = static_cast<int16_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        // The page is not restored between puts, so modes 2 to 5 combine with what earlier puts
        // left.
        const auto& at = kPositions[i++ % kPositions.size()];
        benchmark::DoNotOptimize(game::put_bitmap(at[0], at[1], scene.bitmap.data(), mode));
        benchmark::ClobberMemory();
    }
    // An item is one whole bitmap, not a pixel.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_PutPixelByPixel(benchmark::State& state) {
    Scene scene;
    const int mode = static_cast<int>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        const auto& at = kPositions[i++ % kPositions.size()];
        put_pixel_by_pixel(scene.machine, at[0], at[1], scene.bitmap.data(), mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Both ends of the range are included, giving modes 0 to 5 for each of the two benchmarks.
BENCHMARK(BM_PutBitmap)->DenseRange(0, 5)->ArgName("mode");
BENCHMARK(BM_PutPixelByPixel)->DenseRange(0, 5)->ArgName("mode");

}  // namespace

BENCHMARK_MAIN();
