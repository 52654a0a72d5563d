// txconv: the game's text files to and from UTF-8.
//   txconv to-tx SOURCE.txt OUT.tx      txconv from-tx IN.tx OUT.txt
//   txconv to-scr SOURCE.txt OUT.scr    txconv from-scr IN.scr OUT.txt
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "output/output_file.h"
#include "text/text_files.h"
#include "version.h"

namespace {

// The output is written only after the conversion has succeeded, so a source with an error leaves
// an existing output file as it was.
int convert_file(txconv::Output (*convert)(std::string_view), const char* in, const char* to) {
    std::string input;
    if (const auto error = output::read_file(in, input)) {
        std::fprintf(stderr, "txconv: %s\n", error->c_str());
        return 1;
    }
    const txconv::Output out = convert(input);
    // Warnings come before the error test, so they are shown even when the conversion fails.
    for (const auto& w : out.warnings) std::fprintf(stderr, "%s\n", txconv::format(in, w, false).c_str());
    if (out.error) {
        std::fprintf(stderr, "%s\n", txconv::format(in, *out.error, true).c_str());
        return 1;
    }
    // Without an error, run() has set bytes, so the dereference holds.
    if (const auto error = output::write_file(to, *out.bytes)) {
        std::fprintf(stderr, "txconv: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument count, which a version request would not meet. Exit codes are 0
    // for success, 1 for a failed read, conversion or write, and 2 for wrong usage.
    if (answered_version(argc, argv, "txconv")) return 0;
    if (argc != 4) {
        std::fprintf(stderr, "usage: txconv to-tx|from-tx|to-scr|from-scr IN OUT\n");
        return 2;
    }
    // Stays null when no name matches, which is how an unknown conversion is noticed before any
    // file is opened.
    txconv::Output (*convert)(std::string_view) = nullptr;
    if (std::strcmp(argv[1], "to-tx") == 0) convert = txconv::utf8_to_tx;
    if (std::strcmp(argv[1], "from-tx") == 0) convert = txconv::tx_to_utf8;
    if (std::strcmp(argv[1], "to-scr") == 0) convert = txconv::utf8_to_scr;
    if (std::strcmp(argv[1], "from-scr") == 0) convert = txconv::scr_to_utf8;
    if (convert == nullptr) {
        std::fprintf(stderr, "txconv: unknown conversion '%s'\n", argv[1]);
        return 2;
    }
    try {
        return convert_file(convert, argv[2], argv[3]);
    } catch (const std::exception& e) {  // out of memory, at worst
        std::fprintf(stderr, "txconv: %s: %s\n", argv[2], e.what());
        return 1;
    }
}
