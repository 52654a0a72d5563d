// Composing one 640x400 frame: a full text screen over a busy graphics page, against a
// straightforward pixel-by-pixel composition of the same picture.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "host/headless_host.h"
#include "machine/font_rom.h"
#include "machine/machine.h"
#include "machine/renderer.h"

namespace {

// The host is declared before the machine because the machine is built on it, and members are
// built in this order and destroyed in reverse.
struct Scene {
    pc98::host::HeadlessHost host{pc98::host::HeadlessOptions{}};
    pc98::Machine machine{pc98::MachineConfig{}, host};
    std::vector<uint32_t> frame = std::vector<uint32_t>(pc98::kFramePixels);

    Scene() {
        // A fixed seed gives each benchmark the same picture, so their times can be compared.
        std::mt19937 rng(98);
        pc98::MachineState& s = machine.state();
        for (auto& plane : s.planes[0])
            for (auto& b : plane) b = static_cast<uint8_t>(rng());
        // Every cell a two-cell kanji in some colour, some reversed or underlined.
        for (uint32_t cell = 0; cell < 80 * 25; cell += 2) {
            // Rows run from 0x30 to 0x6F and columns from 0x21 to 0x7E, so the column byte is
            // never 0, the value naive_compose takes to mean a single-byte character.
            const uint8_t row = static_cast<uint8_t>(0x30 + rng() % 0x40), col = static_cast<uint8_t>(0x21 + rng() % 94);
            // The top three bits hold a colour from 1 to 7, never black. Bit 0 makes the cell
            // visible, and one cell in eight is reversed (0x04) or, independently, underlined
            // (0x08).
            const uint8_t attr = static_cast<uint8_t>(((rng() % 7 + 1) << 5) | 1 | ((rng() % 8 == 0) ? 0x04 : 0) |
                                                      ((rng() % 8 == 0) ? 0x08 : 0));
            // Text memory keeps the row less 0x20: row 0x30 is stored as 0x10 in the left cell and
            // 0x90 in the right one, where bit 7 marks the right half.
            s.text[2 * cell] = static_cast<uint8_t>(row - 0x20);
            s.text[2 * cell + 1] = col;
            s.text[2 * cell + 2] = static_cast<uint8_t>((row - 0x20) | 0x80);
            s.text[2 * cell + 3] = col;
            s.text[pc98::kTextPlaneBytes + 2 * cell] = attr;
            s.text[pc98::kTextPlaneBytes + 2 * cell + 2] = attr;
        }
    }
};

// The baseline: each pixel looked up on its own, every plane bit and glyph bit tested separately.
void naive_compose(const pc98::MachineState& s, std::vector<uint32_t>& out) {
    for (int y = 0; y < pc98::kScreenHeight; ++y)
        for (int x = 0; x < pc98::kScreenWidth; ++x) {
            // A line is 80 bytes with the leftmost pixel in bit 7, so x = 13, y = 2 is bit 2 of
            // byte 161.
            const size_t byte = static_cast<size_t>(y * 80 + x / 8);
            const int bit = 7 - x % 8;
            int index = 0;
            for (int p = 0; p < 4; ++p) index |= ((s.planes[0][static_cast<size_t>(p)][byte] >> bit) & 1) << p;
            const uint16_t c = s.graphics.palette[static_cast<size_t>(index)];
            // The palette word holds green in bits 8-11, red in 4-7 and blue in 0-3. Multiplying
            // by 17 stretches 0-15 to 0-255: 0xF80 becomes 0xFF88FF00.
            uint32_t argb = 0xFF000000u | (((c >> 4) & 15) * 17u) << 16 | (((c >> 8) & 15) * 17u) << 8 | (c & 15) * 17u;
            const size_t cell = static_cast<size_t>((y / 16) * 80 + x / 8);
            const uint8_t low = s.text[2 * cell], high = s.text[2 * cell + 1];
            const uint8_t attr = s.text[pc98::kTextPlaneBytes + 2 * cell];
            uint8_t line_bits = 0;
            if (high == 0) {
                line_bits = pc98::font::ank(low)[static_cast<size_t>(y % 16)];
            } else {
                // Undoes the storage form: 0x90 loses bit 7 and gains 0x20 to give row 0x30 again.
                // Bit 7 then picks the right-hand byte of the two on each glyph line.
                const auto jis = static_cast<uint16_t>((((low & 0x7F) + 0x20) << 8) | high);
                line_bits = pc98::font::kanji(jis)[static_cast<size_t>(2 * (y % 16) + ((low & 0x80) ? 1 : 0))];
            }
            // The underline must come before the reversal, so that a reversed cell shows it as a
            // gap in its last line.
            if ((attr & 0x08) && y % 16 == 15) line_bits = 0xFF;
            if (attr & 0x04) line_bits = static_cast<uint8_t>(~line_bits);
            // Text replaces the graphics pixel only where a glyph bit is set; elsewhere the
            // palette colour stays.
            if ((attr & 1) && ((line_bits >> bit) & 1))
                argb = 0xFF000000u | ((attr & 0x40) ? 0xFF0000u : 0) | ((attr & 0x80) ? 0xFF00u : 0) | ((attr & 0x20) ? 0xFFu : 0);
            out[static_cast<size_t>(y * 640 + x)] = argb;
        }
}

void BM_RenderFrame(benchmark::State& state) {
    // Built outside the loop, so filling the planes and text is not timed.
    Scene scene;
    for (auto _ : state) {
        pc98::render_frame(scene.machine.state(), pc98::FrameSpan(scene.frame.data(), pc98::kFramePixels));
        benchmark::DoNotOptimize(scene.frame.data());
    }
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

void BM_NaiveCompose(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        naive_compose(scene.machine.state(), scene.frame);
        benchmark::DoNotOptimize(scene.frame.data());
    }
}
BENCHMARK(BM_NaiveCompose)->Unit(benchmark::kMicrosecond);

void BM_RenderGraphicsOnly(benchmark::State& state) {
    Scene scene;
    // This flag is the one difference from the scene of BM_RenderFrame; the text itself stays in
    // memory.
    scene.machine.state().crt.text_display_on = 0;
    for (auto _ : state) {
        pc98::render_frame(scene.machine.state(), pc98::FrameSpan(scene.frame.data(), pc98::kFramePixels));
        benchmark::DoNotOptimize(scene.frame.data());
    }
}
BENCHMARK(BM_RenderGraphicsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
