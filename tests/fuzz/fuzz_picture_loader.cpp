// Arbitrary files through the loader in every storage kind, effect, palette choice, cache mode and
// position, on a headless machine: nothing may be written outside a buffer or video memory.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "picture/picture.h"
#include "screen/graphics.h"
#include "screen/library.h"
#include "shell/state/game_state.h"
#include "support/test_machine.h"

namespace {

// The file lives in memory: nothing is left behind however the run ends (a crash, a timeout).
struct World {
    pc98::testing::TestMachine machine;
    int fd = ::memfd_create("fuzz_picture.pex", MFD_CLOEXEC);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    World() {
        if (fd < 0) std::abort();
        game::screen_library_begin(25, 1);
        game::graphics_color(0, 0, 7, 2);
    }
    void write(const std::uint8_t* data, std::size_t size) const {
        if (::ftruncate(fd, 0) != 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
};

World& world() {
    static World w;
    return w;
}

template <typename T, std::size_t N>
T pick(const std::array<T, N>& options, std::uint8_t b) {
    return options[b % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace game;
    World& w = world();
    if (size < 8) return 0;
    constexpr std::array<std::int16_t, 5> kKinds = {0, -1, 3, 10, 5};
    constexpr std::array<std::int16_t, 9> kEffects = {0, 1, 3, 4, 5, 7, 9, 10, 2};
    constexpr std::array<std::int16_t, 6> kPalettes = {-2, -1, 0, 7, 8, 9};
    const std::uint8_t* opt = data;
    const std::uint8_t* file = data + 8;
    const std::size_t file_size = size - 8;
    // Data over 64,000 bytes with a positive kind other than 10 ends the program by design.
    if (file_size > 264 + 64000) return 0;

    w.write(file, file_size);

    gs.picture_kind = pick(kKinds, opt[0]);
    gs.picture_effect = pick(kEffects, opt[0] >> 4);
    gs.palette_choice = pick(kPalettes, opt[1]);
    cache_mode = static_cast<std::int16_t>((opt[1] >> 4) % 3);
    gs.cache_slot = static_cast<std::int16_t>(opt[2] % 19);
    gs.picture_transparent = static_cast<std::int16_t>((opt[2] >> 5) % 3);
    gs.wipe_source = static_cast<std::int16_t>(opt[3] % 4);
    gs.line_delay = 0;
    gs.pass_delay = 0;
    // Positions mostly on the screen, sometimes anywhere.
    auto coordinate = [](std::uint8_t a, std::uint8_t b, int range) {
        const int v = (a << 8) | b;
        return static_cast<std::int16_t>(a & 0x80 ? v - 32768 : v % range);
    };
    const std::int16_t x = coordinate(opt[4], opt[5], 640);
    const std::int16_t y = coordinate(opt[6], opt[7], 400);
    gs.picture_name = w.path.data();
    load_picture(x, y, w.path.c_str());
    cache_mode = 0;
    return 0;
}
