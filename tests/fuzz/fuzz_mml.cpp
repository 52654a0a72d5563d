// libFuzzer target: any score either compiles or names a position inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mml/mml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const mml::CompileResult r = mml::compile(source, "fuzz.mml");
    if (r.song.has_value() == r.error.has_value()) std::abort();
    if (r.error && (r.error->line < 1 || r.error->column < 1)) std::abort();
    if (r.song && r.song->vgm.size() < 0x41) std::abort();
    return 0;
}
