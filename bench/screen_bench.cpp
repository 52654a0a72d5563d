// The text layer writing a full 80x25 screen of two-cell characters with the cursor hidden, as
// callers that write much text do; and the same screen with the cursor shown, which costs four
// console calls a character.
#include <benchmark/benchmark.h>

#include <string>

#include "host/headless_host.h"
#include "machine/machine.h"
#include "screen/text.h"

namespace {

struct Screen {
    pc98::host::HeadlessHost host{pc98::host::HeadlessOptions{}};
    pc98::Machine machine{pc98::MachineConfig{}, host};
    std::string row;  // 40 kanji: one text row

    Screen() {
        pc98::set_current_machine(&machine);
        game::text_state = game::TextState{};
        for (int i = 0; i < 40; ++i) {
            row += static_cast<char>(0x88 + i % 8);   // leads 88h-8Fh
            row += static_cast<char>(0x9F + i % 32);  // trails 9Fh-BEh
        }
    }
    ~Screen() { pc98::set_current_machine(nullptr); }

    void write_screen() {
        for (int16_t y = 0; y < 25; ++y) game::text_puts_at(0, y, row.c_str());
    }
};

void BM_FullScreenOfKanji_CursorHidden(benchmark::State& state) {
    Screen s;
    game::cursor_off();
    for (auto _ : state) {
        s.write_screen();
        benchmark::DoNotOptimize(s.machine.text_memory().data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);  // characters
}
BENCHMARK(BM_FullScreenOfKanji_CursorHidden)->Unit(benchmark::kMicrosecond);

void BM_FullScreenOfKanji_CursorShown(benchmark::State& state) {
    Screen s;
    game::cursor_on();
    for (auto _ : state) {
        s.write_screen();
        benchmark::DoNotOptimize(s.machine.text_memory().data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FullScreenOfKanji_CursorShown)->Unit(benchmark::kMicrosecond);

void BM_FormatText(benchmark::State& state) {
    char out[256];
    const game::FormatArg args[] = {100, "abc", 0xBEEF, 100000L};
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::format_text(out, "money %5d [%-6s] %04X %lu", args));
    }
}
BENCHMARK(BM_FormatText);

}  // namespace

BENCHMARK_MAIN();
