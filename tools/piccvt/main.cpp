// piccvt: converts PNG images to the game's picture files and back.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "piccvt/convert.h"
#include "piccvt/quantise.h"
#include "picture/picture_file.h"
#include "version.h"

namespace {

// The ranges quoted here are enforced in parse(), so the two have to change together.
constexpr const char* kUsage =
    "usage:\n"
    "  piccvt encode [options] IN.png OUT.pex|OUT.ped\n"
    "      --palette auto|0|7|9|FILE  colours chosen for the image (default auto), a standard\n"
    "                                 palette, 16 hex 0GRB words in a text file, or the palette\n"
    "                                 of a picture file\n"
    "      --dither                   ordered 8x8 dithering: palette colours stay, other tones\n"
    "                                 become a Bayer pattern of two palette colours\n"
    "      --transparent              pixels with alpha < 128 become colour 0, which no other\n"
    "                                 pixel uses (the game shows the screen through colour 0)\n"
    "      --colours N                use only palette entries 0 to N-1\n"
    "      --colour0 GRB              entry 0 of a chosen palette is this colour (hex 0GRB)\n"
    "      --lzss | --plain           storage (default by extension: .ped plain, else LZSS)\n"
    "      --report                   print the size and the mean colour error\n"
    "  piccvt decode [--lzss|--plain] [--scale N] [--checks] IN.pex|IN.ped OUT.png\n"
    "      --scale N                  each pixel as an N x N block (a preview; N 1-8)\n"
    "      --checks                   colour 0 as grey checks, for pictures drawn transparent\n"
    "  piccvt info [--lzss|--plain] FILE\n";

// Returns the exit code so that callers can write "return usage()". 2 stands for a bad command
// line, 1 for a conversion that failed.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// What parse() gathers for run(). Options are accepted with any command, and one that the command
// has no use for is simply not read.
struct Args {
    std::string command;
    std::vector<std::string> files;
    // Empty means that the file extension decides.
    std::optional<piccvt::Storage> storage;
    std::string palette = "auto";
    // The fixed palette in here is not filled by parse(); run() loads it once it knows that it is
    // encoding.
    piccvt::QuantiseOptions quantise;
    bool report = false;
    int scale = 1;
    bool checks = false;
};

// The whole of `text` as a number in `base` from `lo` to `hi`, or nothing.
std::optional<int> number_in(const std::string& text, int base, int lo, int hi) {
    int v = 0;
    // from_chars skips no spaces and takes neither a plus sign nor a 0x prefix, so in base 16
    // "F00" gives 3840 while "0xF00" stops after the 0 and is refused below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    // An empty text or an overflow sets the error, trailing characters leave end short of the
    // text, and "-1" parses but fails the lower bound.
    if (error != std::errc{} || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// Reads the arguments in one pass, in any order; when an option is repeated the last one counts.
// An empty result makes main() print the usage text. The command word and the number of files are
// left for run() to check.
std::optional<Args> parse(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    Args a;
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument by advancing the loop's own i, so the loop does not see it
        // again. It is taken whatever it looks like, even if it starts with "--".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--palette") {
            const auto v = value();
            if (!v) return std::nullopt;
            a.palette = *v;
        } else if (arg == "--colour0" || arg == "--color0") {
            const auto v = value();
            // A missing value and a malformed one both end up as an empty grb, so one test covers
            // them.
            const auto grb = v ? number_in(*v, 16, 0, 0xFFF) : std::nullopt;
            if (!grb) return std::nullopt;
            a.quantise.colour0 = static_cast<std::uint16_t>(*grb);
        } else if (arg == "--colours" || arg == "--colors") {
            const auto v = value();
            // The lower limit of 2 leaves at least one colour for the pixels when entry 0 is set
            // aside for transparency.
            const auto n = v ? number_in(*v, 10, 2, 16) : std::nullopt;
            if (!n) return std::nullopt;
            a.quantise.colours = static_cast<std::size_t>(*n);
        } else if (arg == "--dither") {
            a.quantise.dither = true;
        } else if (arg == "--transparent") {
            a.quantise.transparent = true;
        } else if (arg == "--lzss") {
            a.storage = piccvt::Storage::Lzss;
        } else if (arg == "--plain") {
            a.storage = piccvt::Storage::Plain;
        } else if (arg == "--scale") {
            const auto v = value();
            const auto n = v ? number_in(*v, 10, 1, 8) : std::nullopt;
            if (!n) return std::nullopt;
            a.scale = *n;
        } else if (arg == "--checks") {
            a.checks = true;
        } else if (arg == "--report") {
            a.report = true;
        } else if (arg.starts_with("--")) {
            // Only unknown names with two dashes are refused; an argument such as "-x" is taken as
            // a file name.
            return std::nullopt;
        } else {
            a.files.push_back(arg);
        }
    }
    return a;
}

// Works from the header alone. The decoded size is computed from its width and height, so the data
// is never unpacked and damage in it does not show here.
void print_info(const std::string& path, const std::vector<std::uint8_t>& file, piccvt::Storage storage) {
    const auto parsed = picture::parse_picture_file(file);
    if (!parsed) throw std::runtime_error(path + ": signature does not match");
    const auto w = picture::header_width(parsed->header);
    const auto h = picture::header_height(parsed->header);
    std::printf("%s: %ux%u, %zu data bytes (%s), %zu decoded\npalette:", path.c_str(), w, h, parsed->data.size(),
                storage == piccvt::Storage::Lzss ? "LZSS" : "plain", picture::kPlanes * picture::plane_bytes(w, h));
    for (std::uint16_t c : picture::header_palette(parsed->header)) std::printf(" %03X", c);
    std::printf("\n");
}

// The picture enlarged for people to look at; with `checks`, colour 0 shows as dark grey checks.
piccvt::RgbaImage preview(const piccvt::IndexedImage& picture, int scale, bool checks) {
    // Needs a scale of at least 1, which parse() guarantees; the loops divide by it.
    piccvt::RgbaImage image{picture.width * scale, picture.height * scale, {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Integer division maps each block of scale x scale output pixels to one source pixel:
            // at scale 3, column 7 reads source column 2.
            const std::uint8_t index = picture.indices[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(picture.width) +
                                                       static_cast<std::size_t>(x / scale)];
            // The checks are 8 output pixels wide whatever the scale. At x = 8, y = 0 the sum is 1
            // and gives the darker shade; at x = 8, y = 8 it is 2 and gives the lighter one.
            if (checks && index == 0)
                image.pixels.push_back((x / 8 + y / 8) % 2 ? piccvt::Rgba{40, 40, 60, 255} : piccvt::Rgba{60, 60, 80, 255});
            else
                image.pixels.push_back(piccvt::grb_to_rgba(picture.palette[index]));
        }
    return image;
}

// Carries out one command and returns the exit code. Failures in reading, converting or writing
// come out as exceptions, which main() turns into a message and code 1.
int run(const Args& a) {
    if (a.command == "encode" && a.files.size() == 2) {
        const piccvt::RgbaImage source = piccvt::read_png(a.files[0]);
        piccvt::QuantiseOptions options = a.quantise;
        // A loaded palette makes quantise() skip choosing colours; with "auto" the field stays as
        // it was and the palette is made from the image.
        if (a.palette != "auto") options.fixed_palette = piccvt::load_palette(a.palette);
        const piccvt::IndexedImage indexed = piccvt::quantise(source, options);
        // An explicit --lzss or --plain wins over the extension. Encoding looks at the output
        // name, decoding and info at the input name.
        const auto storage = a.storage.value_or(piccvt::storage_for_path(a.files[1]));
        const auto file = piccvt::encode_picture_file(indexed, storage);
        piccvt::write_file(a.files[1], file);
        // indexed keeps the width of the source, which is why the padded width is worked out again
        // for the message: 13 gives 20 / 8 * 8 = 16.
        if (indexed.width % 8 != 0)
            std::fprintf(stderr, "piccvt: %s: width %d padded to %d with colour 0\n", a.files[0].c_str(),
                         indexed.width, (indexed.width + 7) / 8 * 8);
        if (a.report) {
            // Compared at the unpadded size, so both images have the same number of pixels, as
            // colour_error() needs to give a result.
            const auto err = piccvt::colour_error(source, piccvt::expand(indexed));
            // Parses the bytes just encoded, so the report shows the header as it is in the file.
            print_info(a.files[1], file, storage);
            std::printf("mean colour error: %.2f (sRGB distance), %.2f (Oklab x100)\n", err.mean_rgb, err.mean_oklab);
        }
        return 0;
    }
    if (a.command == "decode" && a.files.size() == 2) {
        const auto file = piccvt::read_file(a.files[0]);
        const auto storage = a.storage.value_or(piccvt::storage_for_path(a.files[0]));
        const piccvt::IndexedImage picture = piccvt::decode_picture_file(file, storage);
        // At this setting the indices and the palette go into an indexed PNG unchanged. The
        // preview has to be true colour, since the two shades of the checks need not be in the
        // palette.
        if (a.scale == 1 && !a.checks) {
            piccvt::write_indexed_png(a.files[1], picture);
            return 0;
        }
        piccvt::write_png(a.files[1], preview(picture, a.scale, a.checks));
        return 0;
    }
    if (a.command == "info" && a.files.size() == 1) {
        print_info(a.files[0], piccvt::read_file(a.files[0]), a.storage.value_or(piccvt::storage_for_path(a.files[0])));
        return 0;
    }
    // Reached by an unknown command and by a known one with the wrong number of files.
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before parsing, which would otherwise refuse a version request as bad usage.
    if (answered_version(argc, argv, "piccvt")) return 0;
    std::optional<Args> args;
    try {
        args = parse(argc, argv);
    } catch (const std::exception&) {
        args.reset();
    }
    if (!args) return usage();
    try {
        return run(*args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "piccvt: %s\n", e.what());
        return 1;
    }
}
