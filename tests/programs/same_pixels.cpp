// same_pixels A.png B.png: whether two PNG files show the same picture, decoded, whatever their
// compression (a newer libpng or zlib writes other bytes for the same pixels).
// Exit status 0: same size and pixels; 1: they differ (the first difference is named); 2: a file
// does not read as a PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "host/dump.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: same_pixels A.png B.png\n", stderr);
        return 2;
    }
    int wa = 0, ha = 0, wb = 0, hb = 0;
    const std::vector<uint32_t> a = pc98::host::read_png(argv[1], wa, ha);
    const std::vector<uint32_t> b = pc98::host::read_png(argv[2], wb, hb);
    for (const auto& [pixels, name] : {std::pair{&a, argv[1]}, std::pair{&b, argv[2]}}) {
        if (pixels->empty()) {
            std::fprintf(stderr, "same_pixels: %s does not read as a PNG\n", name);
            return 2;
        }
    }
    if (wa != wb || ha != hb) {
        std::fprintf(stderr, "same_pixels: %dx%d against %dx%d\n", wa, ha, wb, hb);
        return 1;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            std::fprintf(stderr, "same_pixels: pixel %zu,%zu is %06X against %06X\n", i % static_cast<size_t>(wa),
                         i / static_cast<size_t>(wa), a[i] & 0xFFFFFFu, b[i] & 0xFFFFFFu);
            return 1;
        }
    }
    return 0;
}
