// libFuzzer target: any bytes as a music file, through the sound driver's play request (the file
// read from the current directory, then opened as music) and a quarter of a second of playback.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/machine.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace {

constexpr char kName[] = "fuzz.o";
constexpr std::size_t kQuarterSecond = 2 * pc98::MusicPlayer::kSampleRate / 4;

struct World {
    pc98::testing::ScratchDir scratch{"fuzz_music"};
    pc98::testing::TestMachine t;
    pc98::FarPtr name;
    World() {
        name = t.machine.alloc_conventional(sizeof kName);
        for (std::size_t i = 0; i < sizeof kName; ++i)
            t.machine.write8(name + static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(kName[i]));
    }
};

World& world() {
    static World w;
    return w;
}

std::uint8_t request(World& w, std::uint8_t function) {
    pc98::Regs r;
    r.set_ah(function);
    r.ds = w.name.seg;
    r.dx = w.name.off;
    w.t.machine.int86(0x60, r);
    return r.al();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    std::FILE* f = std::fopen(kName, "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const bool accepted = request(w, 0x0A) == 0;
    // A refused file leaves nothing playing (the last one was stopped).
    if (!accepted && w.t.machine.music().playing()) std::abort();
    std::array<std::int16_t, 4096> samples{};
    for (std::size_t done = 0; done < kQuarterSecond && w.t.machine.music().playing(); done += samples.size())
        w.t.machine.music().render(samples);
    request(w, 0x02);
    if (w.t.machine.music().playing()) std::abort();
    return 0;
}
