#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lzss_stream.h"
#include "piccvt/convert.h"
#include "piccvt/lzss_encoder.h"
#include "piccvt/quantise.h"
#include "picture/lzss.h"
#include "picture/picture_file.h"
#include "picture/standard_palette.h"
#include "synthetic_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Decodes as the game does: a ring whose tail still holds another picture's bytes.
Bytes game_decode(const Bytes& stream, std::size_t size) {
    std::array<std::uint8_t, picture::kRingSize> ring;
    ring.fill(0xA5);
    Bytes out(size + 64, 0xEE);
    const auto r = picture::lzss_decode(stream, stream.size(), out, ring);
    out.resize(r.produced);
    return out;
}

std::vector<Bytes> sample_data() {
    std::mt19937 rng(7);
    std::vector<Bytes> all;
    for (std::size_t n : {0u, 1u, 2u, 3u, 17u, 18u, 19u, 4095u, 4096u, 4097u, 9000u}) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng() % 3);   // many short repeats
        all.push_back(b);
    }
    Bytes random(20000);
    for (auto& x : random) x = static_cast<std::uint8_t>(rng());
    all.push_back(random);
    all.push_back(Bytes(128000, 0));
    all.push_back(Bytes(5000, 0xFF));
    Bytes periodic(30000);   // repeats at exactly the ring's size
    for (std::size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<std::uint8_t>((i % 4096) * 31 + (i % 4096) / 7);
    all.push_back(periodic);
    return all;
}

TEST(LzssEncoder, DecodesBackBitForBit) {
    for (const Bytes& data : sample_data()) {
        const Bytes stream = piccvt::lzss_encode(data);
        EXPECT_EQ(game_decode(stream, data.size()), data) << "size " << data.size();
        std::array<std::uint8_t, picture::kRingSize> ring{};
        Bytes classic(data.size() + 64, 0xEE);
        const auto r = picture::testing::classic_decode(stream, stream.size(), classic, ring);
        classic.resize(r.produced);
        EXPECT_EQ(classic, data) << "size " << data.size();
    }
}

TEST(LzssEncoder, OutputIsCompact) {
    // Zeros: all references of 18 (the first even reaches into the ring's starting zeros).
    const std::size_t zeros = piccvt::lzss_encode(Bytes(128000, 0)).size();
    const std::size_t refs = (128000 + 17) / 18;
    EXPECT_LE(zeros, 2 * refs + (refs + 7) / 8);
    // A pattern repeating every 4,096 bytes is found one full ring back.
    const Bytes periodic = sample_data().back();
    EXPECT_LT(piccvt::lzss_encode(periodic).size(), 4096 * 9 / 8 + (30000 - 4096) / 7);
    // Incompressible data costs no more than its literals.
    const Bytes random = sample_data()[11];
    EXPECT_LE(piccvt::lzss_encode(random).size(), random.size() + (random.size() + 7) / 8);
}

piccvt::RgbaImage solid_blocks(const std::vector<std::uint16_t>& colours, int w, int h) {
    piccvt::RgbaImage img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels.push_back(piccvt::grb_to_rgba(colours[static_cast<std::size_t>((x / 4 + y) % static_cast<int>(colours.size()))]));
    return img;
}

TEST(Quantise, FewColoursOnTheGridAreKeptExactly) {
    const std::vector<std::uint16_t> colours = {0x000, 0xFFF, 0x0F0, 0x123, 0x9A4, 0x5E1, 0xC0C, 0x777, 0x001};
    const auto img = solid_blocks(colours, 64, 16);
    const auto q = piccvt::quantise(img, {});
    EXPECT_EQ(piccvt::expand(q).pixels, img.pixels);
    EXPECT_EQ(q.palette[0], 0x000);   // darkest first: colour 0 is the background
}

TEST(Quantise, TransparentPixelsAloneUseColourZero) {
    auto img = picture::testing::synthetic_photo(64, 40);
    for (int i = 0; i < 64 * 10; ++i) img.pixels[static_cast<std::size_t>(i)].a = 0;
    img.pixels[2000].r = img.pixels[2000].g = img.pixels[2000].b = 0;   // an opaque black pixel
    piccvt::QuantiseOptions opt;
    opt.transparent = true;
    opt.colour0 = 0x00F;
    const auto q = piccvt::quantise(img, opt);
    EXPECT_EQ(q.palette[0], 0x00F);
    for (std::size_t i = 0; i < q.indices.size(); ++i) EXPECT_EQ(q.indices[i] == 0, i < 640) << i;
}

TEST(Quantise, FixedPaletteIsUsedAsGiven) {
    const auto img = picture::testing::synthetic_photo(80, 50);
    for (int choice : {0, 7, 9}) {
        piccvt::QuantiseOptions opt;
        opt.fixed_palette = picture::standard_palette(choice);
        opt.dither = choice == 9;
        const auto q = piccvt::quantise(img, opt);
        EXPECT_EQ(q.palette, picture::standard_palette(choice));
        std::set<int> used(q.indices.begin(), q.indices.end());
        EXPECT_GT(used.size(), 2u);
    }
}

TEST(Quantise, ForcedColourZeroTakesPartInMapping) {
    const auto img = solid_blocks({0x000, 0xFFF, 0xF00}, 32, 8);
    piccvt::QuantiseOptions opt;
    opt.colour0 = 0xFFF;
    const auto q = piccvt::quantise(img, opt);
    EXPECT_EQ(q.palette[0], 0xFFF);
    EXPECT_EQ(piccvt::expand(q).pixels, img.pixels);
}

// The ordered dither of pictures drawn in palette colours: flat fills stay flat, a tone between
// two neighbouring colours becomes a fixed Bayer pattern of those two, and in a picture drawn
// transparent colour 0 is only the see-through background.
piccvt::RgbaImage filled(int w, int h, piccvt::Rgba c) { return {w, h, std::vector<piccvt::Rgba>(static_cast<std::size_t>(w * h), c)}; }

piccvt::QuantiseOptions dithered_with(int standard) {
    piccvt::QuantiseOptions opt;
    opt.fixed_palette = picture::standard_palette(standard);
    opt.dither = true;
    return opt;
}

TEST(Dither, PaletteColoursStayAsTheyAre) {
    for (int choice : {0, 9}) {
        const picture::Palette pal = picture::standard_palette(choice);
        piccvt::RgbaImage img{64, 16, {}};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) img.pixels.push_back(piccvt::grb_to_rgba(pal[static_cast<std::size_t>((x / 4 + y) % 16)]));
        const auto q = piccvt::quantise(img, dithered_with(choice));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(q.indices[static_cast<std::size_t>(y * 64 + x)], (x / 4 + y) % 16) << "variant " << choice << " at " << x << "," << y;
    }
}

TEST(Dither, AToneBetweenTwoNeighboursIsTheirFixedPattern) {
    // Plain palette: black (0) and dark blue 00A (9); bright blue 00F (1) lies beyond.
    struct Case {
        std::uint8_t blue;
        int share;   // pixels of dark blue in each 8x8 cell
    };
    for (const Case c : {Case{85, 32}, Case{43, 16}, Case{128, 48}}) {
        SCOPED_TRACE("blue " + std::to_string(c.blue));
        const auto q = piccvt::quantise(filled(32, 16, {0, 0, c.blue, 255}), dithered_with(0));
        int blue = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const int i = q.indices[static_cast<std::size_t>(y * 32 + x)];
                ASSERT_TRUE(i == 0 || i == 9) << "colour " << i << " at " << x << "," << y;
                // The same pattern in every cell: it tiles by 8.
                if (x >= 8) {
                    ASSERT_EQ(i, q.indices[static_cast<std::size_t>(y * 32 + x - 8)]);
                }
                if (y >= 8) {
                    ASSERT_EQ(i, q.indices[static_cast<std::size_t>((y - 8) * 32 + x)]);
                }
                if (x < 8 && y < 8) blue += i == 9;
            }
        EXPECT_EQ(blue, c.share);
    }
    // Half way: a checkerboard.
    const auto half = piccvt::quantise(filled(8, 8, {0, 0, 85, 255}), dithered_with(0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(half.indices[static_cast<std::size_t>(y * 8 + x)], (x + y) % 2 == 0 ? 9 : 0) << x << "," << y;
}

TEST(Dither, AGradientBetweenTwoColoursUsesOnlyThoseTwo) {
    // Dark red 0A0 (10) to red 0F0 (2) of the plain palette, as an SVG gradient renders it in sRGB.
    piccvt::RgbaImage img{64, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) img.pixels.push_back({static_cast<std::uint8_t>(170 + 85 * x / 63), 0, 0, 255});
    const auto q = piccvt::quantise(img, dithered_with(0));
    int red_left = 0, red_right = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            const int i = q.indices[static_cast<std::size_t>(y * 64 + x)];
            ASSERT_TRUE(i == 10 || i == 2) << "colour " << i << " at " << x << "," << y;
            (x < 32 ? red_left : red_right) += i == 2;
        }
    EXPECT_EQ(q.indices[0], 10);
    EXPECT_EQ(q.indices[63], 2);
    EXPECT_LT(red_left * 2, red_right);
}

TEST(Dither, ALimitedPictureKeepsToItsFirstColours) {
    // Grey 777 is entry 8 of the plain palette: drawn in entries 0-7 only, it becomes a pattern
    // of black and white, and a gradient over the upper entries' colours stays below 8 too.
    auto opt = dithered_with(0);
    opt.colours = 8;
    piccvt::RgbaImage img{64, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) img.pixels.push_back(x < 32 ? piccvt::Rgba{119, 119, 119, 255} : piccvt::Rgba{170, static_cast<std::uint8_t>(x * 4), 170, 255});
    const auto q = piccvt::quantise(img, opt);
    for (std::size_t i = 0; i < q.indices.size(); ++i) ASSERT_LT(q.indices[i], 8) << i;
    EXPECT_EQ(q.indices[0] + q.indices[1], 7) << "black beside white";
}

TEST(Quantise, ALimitedPictureChoosesItsFewColoursForItself) {
    // Four pairs of near colours, held to four entries: one entry a pair. The sixteen colours
    // chosen before would keep only the four darkest of the eight, and white became blue.
    const piccvt::Rgba colours[8] = {{0, 0, 0, 255},   {12, 12, 12, 255}, {255, 255, 255, 255}, {240, 240, 240, 255},
                                     {220, 0, 0, 255}, {200, 10, 0, 255}, {0, 0, 200, 255},     {10, 0, 220, 255}};
    piccvt::RgbaImage img{64, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) img.pixels.push_back(colours[x / 8]);
    piccvt::QuantiseOptions opt;
    opt.colours = 4;
    const auto q = piccvt::quantise(img, opt);
    for (std::size_t i = 0; i < q.indices.size(); ++i) {
        ASSERT_LT(q.indices[i], 4) << i;
        const piccvt::Rgba want = img.pixels[i], got = piccvt::grb_to_rgba(q.palette[q.indices[i]]);
        const int dr = want.r - got.r, dg = want.g - got.g, db = want.b - got.b;
        EXPECT_LT(dr * dr + dg * dg + db * db, 40 * 40) << "pixel " << i;
    }
}

TEST(Dither, TransparencyIsColourZeroAndOnlyThat) {
    // Variant 9's colour 0 is black: an opaque black pixel takes another colour, not 0.
    piccvt::RgbaImage img = filled(16, 4, {0, 0, 0, 255});
    for (int x = 0; x < 16; ++x) img.pixels[static_cast<std::size_t>(x)].a = static_cast<std::uint8_t>(x < 8 ? 0 : 127);
    for (int x = 0; x < 16; ++x) img.pixels[static_cast<std::size_t>(16 + x)] = {255, 0, 0, 128};   // red, just opaque
    for (int x = 0; x < 16; ++x) img.pixels[static_cast<std::size_t>(32 + x)] = {10, 20, 10, 255};  // a dark tone near black
    auto opt = dithered_with(9);
    opt.transparent = true;
    const auto q = piccvt::quantise(img, opt);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(q.indices[static_cast<std::size_t>(x)], 0) << "alpha below half at " << x;
        EXPECT_EQ(q.indices[static_cast<std::size_t>(16 + x)], 2) << "red at " << x;
        EXPECT_NE(q.indices[static_cast<std::size_t>(32 + x)], 0) << "dark tone at " << x;
        EXPECT_NE(q.indices[static_cast<std::size_t>(48 + x)], 0) << "opaque black at " << x;
    }
    EXPECT_EQ(q.indices[48], 9) << "opaque black is the darkest other colour, 121";
}

class Converter : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("piccvt_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(Converter, PngToPexToPngGivesQuantisedImage) {
    piccvt::write_png(path("photo.png"), picture::testing::synthetic_photo());
    const auto photo = piccvt::read_png(path("photo.png"));
    ASSERT_EQ(photo.pixels, picture::testing::synthetic_photo().pixels);
    for (const bool dither : {false, true}) {
        piccvt::QuantiseOptions opt;
        opt.dither = dither;
        const auto q = piccvt::quantise(photo, opt);
        for (const auto storage : {piccvt::Storage::Lzss, piccvt::Storage::Plain}) {
            const std::string file = path(storage == piccvt::Storage::Lzss ? "p.pex" : "p.ped");
            piccvt::write_file(file, piccvt::encode_picture_file(q, storage));
            const auto back = piccvt::decode_picture_file(piccvt::read_file(file), piccvt::storage_for_path(file));
            EXPECT_EQ(back.palette, q.palette);
            EXPECT_EQ(back.indices, q.indices);
            piccvt::write_indexed_png(path("back.png"), back);
            EXPECT_EQ(piccvt::read_png(path("back.png")).pixels, piccvt::expand(q).pixels);
        }
        const auto err = piccvt::colour_error(photo, piccvt::expand(q));
        const std::size_t pex = piccvt::encode_picture_file(q, piccvt::Storage::Lzss).size();
        std::cout << "640x400 photo-like image, " << (dither ? "dithered" : "plain") << ": mean colour error "
                  << err.mean_rgb << " (sRGB distance), " << err.mean_oklab << " (Oklab x100); .pex " << pex
                  << " bytes of 128,264\n";
        RecordProperty(dither ? "mean_rgb_error_dithered" : "mean_rgb_error", std::to_string(err.mean_rgb));
        EXPECT_LT(err.mean_rgb, dither ? 26.0 : 18.0);   // dithering trades per-pixel error for smoothness
    }
}

TEST_F(Converter, CommandLineRoundTrip) {
    const auto photo = picture::testing::synthetic_photo(100, 60);   // width padded to 104
    piccvt::write_indexed_png(path("in.png"), piccvt::quantise(photo, {}));
    const std::string tool = PICCVT_PATH;
    ASSERT_EQ(std::system((tool + " encode --palette 9 " + path("in.png") + " " + path("a.pex") + " 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + " decode " + path("a.pex") + " " + path("a.png")).c_str()), 0);
    const auto back = piccvt::read_png(path("a.png"));
    EXPECT_EQ(back.width, 104);
    piccvt::QuantiseOptions opt;
    opt.fixed_palette = picture::standard_palette(9);
    const auto want = piccvt::quantise(piccvt::read_png(path("in.png")), opt);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 104; ++x)
            ASSERT_EQ(back.at(x, y), x < 100 ? piccvt::grb_to_rgba(want.palette[want.indices[static_cast<std::size_t>(y * 100 + x)]])
                                             : piccvt::grb_to_rgba(want.palette[0]))
                << x << "," << y;
    // A palette file, and a picture file as palette source, give the same picture.
    std::FILE* f = std::fopen(path("pal.txt").c_str(), "w");
    std::fputs("# variant 9\n000 00F 0F0 0FF F00 F0F FF0 FFF\n777 121 460 BDA BFA 6B0 290 99A\n", f);
    std::fclose(f);
    ASSERT_EQ(std::system((tool + " encode --palette " + path("pal.txt") + " " + path("in.png") + " " + path("b.pex") + " 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + " encode --palette " + path("a.pex") + " " + path("in.png") + " " + path("c.pex") + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(piccvt::read_file(path("a.pex")), piccvt::read_file(path("b.pex")));
    EXPECT_EQ(piccvt::read_file(path("a.pex")), piccvt::read_file(path("c.pex")));
    EXPECT_NE(std::system((tool + " decode " + path("pal.txt") + " " + path("x.png") + " 2>/dev/null").c_str()), 0);
}

// A number that is not wholly one, or out of its range, is a bad command line: "--colour0
// 1FFF" was taken as FFF and "--colour0 12zz" as 012.
TEST_F(Converter, OptionValuesAreWholeNumbersInTheirRange) {
    piccvt::write_png(path("in.png"), filled(8, 8, {0, 0, 0, 255}));
    const std::string tool = PICCVT_PATH;
    const auto run = [&](const std::string& options) {
        const int status = std::system((tool + " encode " + options + " " + path("in.png") + " " + path("o.pex") + " 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (const char* bad : {"--colour0 1FFF", "--colour0 12zz", "--colour0 -1", "--colours 1", "--colours 17",
                            "--colours 8x", "--colours", "--colour0"})
        EXPECT_EQ(run(bad), 2) << bad;
    for (const char* good : {"--colour0 FFF", "--colour0 0a0", "--colours 2", "--colours 16"}) EXPECT_EQ(run(good), 0) << good;
    EXPECT_NE(std::system((tool + " decode --scale 9 " + path("o.pex") + " " + path("o.png") + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(std::system((tool + " decode --scale 8 " + path("o.pex") + " " + path("o.png")).c_str()), 0);
}

// A palette file the build gives piccvt: a bad one is refused with its name and the line at
// fault, so the picture built from it is not made with some other colours.
TEST_F(Converter, BadPaletteFileIsNamedWithItsLine) {
    const std::string sixteen = "000 00F 0F0 0FF F00 F0F FF0 FFF\n777 121 460 BDA BFA 6B0 290 99A\n";
    struct Case {
        std::string text;
        std::string message;   // after "NAME:"
    };
    const Case cases[] = {
        {"# black\n000 GGG\n", "2: bad palette word GGG (hex 0GRB, 000-FFF)"},
        {"000 1000\n", "1: bad palette word 1000 (hex 0GRB, 000-FFF)"},
        {"000 -1\n", "1: bad palette word -1 (hex 0GRB, 000-FFF)"},
        {"00F,0F0\n", "1: bad palette word 00F,0F0 (hex 0GRB, 000-FFF)"},
        {sixteen + "# one too many\n123\n", "4: more than 16 palette words"},
        {"000 111\n", " needs 16 palette words (hex 0GRB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::FILE* f = std::fopen(path("bad.pal").c_str(), "w");
        std::fputs(c.text.c_str(), f);
        std::fclose(f);
        try {
            piccvt::load_palette(path("bad.pal"));
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), path("bad.pal") + ":" + c.message);
        }
    }
    std::FILE* f = std::fopen(path("good.pal").c_str(), "w");
    std::fputs(("# variant 9, with comments\n" + sixteen + "  # the end\n").c_str(), f);
    std::fclose(f);
    EXPECT_EQ(piccvt::load_palette(path("good.pal")), picture::standard_palette(9));
}

}  // namespace

// Found by fuzzing: a header of width 0 (or under 8: no whole byte a line) decoded to an empty
// image that only the PNG writer refused, with libpng's "invalid argument".
TEST(PictureDecode, EmptyPictureIsRefused) {
    for (const auto& [w, h] : {std::pair<std::uint16_t, std::uint16_t>{0, 16}, {16, 0}, {5, 3634}}) {
        const picture::Header header = picture::make_header(w, h, picture::Palette{});
        for (const auto storage : {piccvt::Storage::Plain, piccvt::Storage::Lzss}) {
            const auto file = picture::make_picture_file(header, std::vector<std::uint8_t>(64, 0));
            EXPECT_THROW(piccvt::decode_picture_file(file, storage), std::runtime_error) << w << "x" << h;
        }
    }
}

// Found by fuzzing: a 437-byte file whose header claims 65,528 x 65,535 pixels made the
// converter allocate gigabytes before finding the data short. The size is refused first.
TEST(PictureDecode, HeaderLargerThanItsDataIsRefusedBeforeDecoding) {
    const picture::Header header = picture::make_header(0xFFF8, 0xFFFF, picture::Palette{});
    for (const auto storage : {piccvt::Storage::Plain, piccvt::Storage::Lzss}) {
        const auto file = picture::make_picture_file(header, std::vector<std::uint8_t>(143, 0xFF));
        try {
            piccvt::decode_picture_file(file, storage);
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "picture size larger than its data can hold");
        }
    }
}

namespace {

// A PNG of only a header and an empty data chunk: what a small file claiming a huge image is.
Bytes png_header_only(std::uint32_t width, std::uint32_t height) {
    const auto crc32 = [](const Bytes& data, std::size_t from) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = from; i < data.size(); ++i) {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return ~crc;
    };
    const auto word = [](Bytes& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const Bytes& body) {
        word(png, static_cast<std::uint32_t>(body.size()));
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), body.begin(), body.end());
        Bytes typed(png.begin() + static_cast<std::ptrdiff_t>(start), png.end());
        word(png, crc32(typed, 0));
    };
    Bytes ihdr;
    word(ihdr, width);
    word(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});   // 8-bit RGBA
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    return png;
}

}  // namespace

// A 1.6 MB PNG of 70000x8000 pixels took 55 s and 4.9 GB before its size was refused, and one
// of 16000x16000 became a picture the game cannot show. The header is checked first.
TEST_F(Converter, PngLargerThanTheScreenIsRefusedFromItsHeader) {
    struct Case {
        std::uint32_t width, height;
    };
    for (const Case c : {Case{70000, 8000}, Case{16000, 16000}, Case{641, 1}, Case{1, 401}}) {
        const std::string want = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " pixels; a picture is at most 640x400";
        try {
            piccvt::read_png(png_header_only(c.width, c.height), "big.png");
            ADD_FAILURE() << c.width << "x" << c.height << " read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "big.png: " + want);
        }
    }
    // Through the file reader and the command line too: a real PNG one pixel too wide.
    piccvt::write_png(path("wide.png"), piccvt::RgbaImage{641, 1, std::vector<piccvt::Rgba>(641)});
    EXPECT_THROW(piccvt::read_png(path("wide.png")), std::runtime_error);
    const std::string tool = PICCVT_PATH;
    EXPECT_NE(std::system((tool + " encode " + path("wide.png") + " " + path("wide.pex") + " 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(fs::exists(path("wide.pex")));
    piccvt::write_png(path("screen.png"), piccvt::RgbaImage{640, 400, std::vector<piccvt::Rgba>(640 * 400)});
    EXPECT_EQ(piccvt::read_png(path("screen.png")).width, 640);
}
