// libFuzzer target: any bytes as a ".scr" script, through the scroll viewer's program with
// arguments taken from the first bytes (both modes, every area, scrolling or still). The viewer
// must stay inside its buffers and the text memory and leave the display reset.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/text.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "viewer/viewer.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace game;
    static const pc98::testing::ScratchDir scratch("fuzz_scroll_script");
    if (size < 4) return 0;
    std::FILE* f = std::fopen("fuzz.scr", "wb");
    std::fwrite(data + 4, 1, size - 4, f);
    std::fclose(f);

    // mode 0-3 (1 and 2 show), area 0-3 (3 is outside), smooth 0-1, rows 0-3, colour 0-255.
    std::array<std::string, 8> args = {"kavel2",
                                       "fuzz.scr",
                                       std::to_string(data[0] % 4),
                                       std::to_string(data[1] % 4),
                                       std::to_string((data[1] >> 4) % 2),
                                       std::to_string(data[2] % 4),
                                       std::to_string(data[2] >> 4),
                                       std::to_string(data[3])};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pc98::testing::TestMachine t;
    text_state = TextState{};
    display_areas = DisplayAreaTable{};
    check(kavel2_main(static_cast<int>(args.size()), argv.data()) == 0);
    const auto& crt = t.machine.state().crt;
    check(crt.smooth_raster == 0 && crt.area_count == 1 && crt.area_start[0] == 0);
    check(crt.scroll_upper == 0 && crt.scroll_lower == 0);
    return 0;
}
