// What the window host spends on a retrace while the game waits: telling that the frame on
// screen is still the right one, against composing the frame anew.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/frame_inputs.h"
#include "machine/renderer.h"

namespace {

void BM_UnchangedFrameRecognised(benchmark::State& state) {
    auto s = std::make_unique<pc98::MachineState>();
    pc98::host::FrameInputs inputs;
    inputs.take(*s);
    for (auto _ : state) benchmark::DoNotOptimize(inputs.same(*s));
}
BENCHMARK(BM_UnchangedFrameRecognised);

void BM_FrameComposedAnew(benchmark::State& state) {
    auto s = std::make_unique<pc98::MachineState>();
    std::vector<uint32_t> frame(pc98::kFramePixels);
    for (auto _ : state) {
        pc98::render_frame(*s, pc98::FrameSpan(frame.data(), pc98::kFramePixels));
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_FrameComposedAnew);

}  // namespace

BENCHMARK_MAIN();
