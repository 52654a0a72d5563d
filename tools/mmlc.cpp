// mmlc: compiles an MML score into a VGM music file.
//   mmlc SCORE.mml OUT.o
#include <cstdio>
#include <fstream>
#include <string>

#include "mml/mml.h"
#include "output/output_file.h"
#include "version.h"

int main(int argc, char** argv) {
    if (answered_version(argc, argv, "mmlc")) return 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: mmlc SCORE.mml OUT.o\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mmlc: cannot open %s\n", argv[1]);
        return 1;
    }
    std::string source;
    in.seekg(0, std::ios::end);
    source.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(source.data(), static_cast<std::streamsize>(source.size()));
    const mml::CompileResult result = mml::compile(source, argv[1]);
    if (result.error) {
        std::fprintf(stderr, "%s\n", result.error->to_string().c_str());
        return 1;
    }
    if (const auto error = output::write_file(argv[2], result.song->vgm)) {
        std::fprintf(stderr, "mmlc: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
