// txconv: the game's text files to and from UTF-8.
//   txconv to-tx SOURCE.txt OUT.tx      txconv from-tx IN.tx OUT.txt
//   txconv to-scr SOURCE.txt OUT.scr    txconv from-scr IN.scr OUT.txt
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "output/output_file.h"
#include "text/text_files.h"
#include "version.h"

namespace {

bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    out.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
    if (answered_version(argc, argv, "txconv")) return 0;
    if (argc != 4) {
        std::fprintf(stderr, "usage: txconv to-tx|from-tx|to-scr|from-scr IN OUT\n");
        return 2;
    }
    txconv::Output (*convert)(std::string_view) = nullptr;
    if (std::strcmp(argv[1], "to-tx") == 0) convert = txconv::utf8_to_tx;
    if (std::strcmp(argv[1], "from-tx") == 0) convert = txconv::tx_to_utf8;
    if (std::strcmp(argv[1], "to-scr") == 0) convert = txconv::utf8_to_scr;
    if (std::strcmp(argv[1], "from-scr") == 0) convert = txconv::scr_to_utf8;
    if (convert == nullptr) {
        std::fprintf(stderr, "txconv: unknown conversion '%s'\n", argv[1]);
        return 2;
    }
    std::string input;
    if (!read_file(argv[2], input)) {
        std::fprintf(stderr, "txconv: cannot read %s\n", argv[2]);
        return 1;
    }
    const txconv::Output out = convert(input);
    for (const auto& w : out.warnings) std::fprintf(stderr, "%s\n", txconv::format(argv[2], w, false).c_str());
    if (out.error) {
        std::fprintf(stderr, "%s\n", txconv::format(argv[2], *out.error, true).c_str());
        return 1;
    }
    if (const auto error = output::write_file(argv[3], *out.bytes)) {
        std::fprintf(stderr, "txconv: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
