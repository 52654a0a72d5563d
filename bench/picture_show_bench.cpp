// Loading a full-screen streamed picture from its file and drawing it with effect 0.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "piccvt/convert.h"
#include "piccvt/quantise.h"
#include "picture/picture.h"
#include "screen/graphics.h"
#include "screen/library.h"
#include "shell/state/game_state.h"
#include "support/test_machine.h"
#include "synthetic_image.h"

namespace {

void BM_LoadAndDrawFullScreen(benchmark::State& state) {
    namespace fs = std::filesystem;
    // Declared first so that it outlives the screen library calls below.
    pc98::testing::TestMachine t;
    game::screen_library_begin(25, 1);
    game::graphics_color(0, 0, 7, 2);
    // The process number keeps runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("picture_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "full.pex").string();
    piccvt::QuantiseOptions options;
    options.dither = state.range(0) != 0;
    const auto file = piccvt::encode_picture_file(piccvt::quantise(picture::testing::synthetic_photo(), options),
                                                  piccvt::Storage::Lzss);
    // Written once before the loop; the timed part only loads by path.
    piccvt::write_file(path, file);

    game::gs.picture_kind = 10;
    game::gs.picture_effect = 0;
    game::gs.palette_choice = -1;
    // The field borrows the string's buffer, so path must stay alive and unchanged while the
    // picture code may read it.
    game::gs.picture_name = const_cast<char*>(path.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::load_picture(0, 0, path.c_str()));
        benchmark::ClobberMemory();
    }
    state.SetLabel(options.dither ? "photo_dithered" : "photo");
    // Four planes of 640 x 400 bits are 128000 bytes, whatever the size of the packed file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 128000));
    // Closes the library while the machine is still alive.
    game::screen_library_end();
    fs::remove_all(dir);
}

BENCHMARK(BM_LoadAndDrawFullScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
