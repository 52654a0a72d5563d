// mmlc: compiles an MML score into a VGM music file.
//   mmlc SCORE.mml OUT.o
#include <cstdio>
#include <exception>
#include <string>

#include "mml/mml.h"
#include "output/output_file.h"
#include "version.h"

namespace {

// Reads the whole score into memory, compiles it, and writes the output only once compilation has
// succeeded, so a mistake in the score leaves an earlier output file untouched. Any failure gives
// exit status 1; a wrong argument count gives 2.
int compile(const char* score, const char* out) {
    std::string source;
    if (const auto error = output::read_file(score, source)) {
        std::fprintf(stderr, "mmlc: %s\n", error->c_str());
        return 1;
    }
    const mml::CompileResult result = mml::compile(source, score);
    if (result.error) {
        std::fprintf(stderr, "%s\n", result.error->to_string().c_str());
        return 1;
    }
    // Dereferencing `song` relies on the compiler setting it whenever `error` is empty, so the
    // error test above has to come first.
    if (const auto error = output::write_file(out, result.song->vgm)) {
        std::fprintf(stderr, "mmlc: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (answered_version(argc, argv, "mmlc")) return 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: mmlc SCORE.mml OUT.o\n");
        return 2;
    }
    try {
        return compile(argv[1], argv[2]);
    } catch (const std::exception& e) {  // out of memory, at worst
        std::fprintf(stderr, "mmlc: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
