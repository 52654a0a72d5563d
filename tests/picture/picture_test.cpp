// The loader, the decoder paths, the palettes, the display effects and the wrappers, on a headless
// machine with picture files written into a scratch directory.
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/dump.h"
#include "piccvt/lzss_encoder.h"
#include "picture/picture_file.h"
#include "picture/standard_palette.h"
#include "screen/graphics.h"
#include "screen/library.h"
#include "shell/state/game_state.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pc98::testing::TestMachine;

// Plane-major picture data of a width x height picture whose pixel (x, y) has colour f(x, y).
template <typename F>
Bytes planes_of(int width, int height, F colour) {
    // The width has to be a multiple of 8, since a partial last byte gets no room of its own in
    // the line. With 16 x 2, bpl is 2 and plane is 4, so pixel (9, 0) in colour 5 sets bit 0x40 in
    // byte 1 (plane 0) and byte 9 (plane 2).
    const std::size_t bpl = static_cast<std::size_t>(width) / 8;
    const std::size_t plane = bpl * static_cast<std::size_t>(height);
    Bytes out(4 * plane, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int c = colour(x, y);
            for (std::size_t p = 0; p < 4; ++p)
                if (c & (1 << p)) out[p * plane + static_cast<std::size_t>(y) * bpl + static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    return out;
}

constexpr picture::Palette kFilePalette = {0x001, 0x010, 0x100, 0x111, 0x222, 0x333, 0x444, 0x555,
                                           0x666, 0x777, 0x888, 0x999, 0xAAA, 0xBBB, 0xCCC, 0xDDD};

// Fixture for the tests that load pictures. The loader works through globals (gs, cache_mode and
// the three buffers) that outlive a test, so SetUp gives them a known state each time; write()
// makes the input files, and screen(), pixel() and palette() read the results back.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_library_begin(25, 1);
        graphics_color(0, 0, 7, 2);   // 16 colours from 4,096, as the game runs
        gs = GameState{};
        cache_mode = 0;
        plane_buffer.fill(0);
        packed_buffer.fill(0);
        cache_buffer.fill(0);
        // -2 leaves the palette as it is, so only tests that pick another value see it change.
        // This has to follow the reset of gs above.
        gs.palette_choice = -2;
    }
    void TearDown() override {
        screen_library_end();
    }

    // For the picture to come out right, `lzss` has to agree with the gs.picture_kind the test
    // sets: kinds 0 and -1 read plain planes, 3 and 10 a packed stream.
    static void write(const std::string& name, int width, int height, const Bytes& data, bool lzss) {
        const auto header = picture::make_header(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), kFilePalette);
        const Bytes file = picture::make_picture_file(header, lzss ? piccvt::lzss_encode(data) : data);
        std::FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }

    // Screen byte of plane p at byte column col, line y, on the access page.
    std::uint8_t screen(int p, int col, int y) { return t_.machine.plane(0, p)[static_cast<std::size_t>(y * 80 + col)]; }
    int pixel(int x, int y) { return pc98::testing::pixel(t_.machine, 0, x, y); }
    // Bit p of the colour fills plane p, so colour 12 (binary 1100) gives 0xFF in planes 2 and 3
    // and zero in planes 0 and 1.
    void fill_screen(int colour) {
        for (int p = 0; p < 4; ++p) {
            auto plane = t_.machine.plane(0, p);
            std::fill(plane.begin(), plane.begin() + pc98::kPlaneBytes, (colour >> p) & 1 ? 0xFF : 0x00);
        }
    }
    std::array<std::uint16_t, 16> palette() const { return palette_shadow; }

    pc98::testing::ScratchDir scratch_{"picture_test"};
    TestMachine t_;
};

// --- Loader ------------------------------------------------------------------------------------

TEST_F(PictureTest, MissingFileAndWrongSignature) {
    EXPECT_EQ(load_picture(0, 0, "none.pex"), 1);
    Bytes file(300, 0);
    std::copy(picture::kSignatureText.begin(), picture::kSignatureText.end(), file.begin());
    file[25] = 'x';
    std::FILE* f = std::fopen("bad.pex", "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    EXPECT_EQ(load_picture(0, 0, "bad.pex"), 2);
}

// One value of gs.palette_choice and what it leads to. `file_palette` is tested before `standard`,
// so the 0 in the -1 case is not looked at.
struct PaletteCase {
    std::int16_t choice;
    bool file_palette;
    int standard;   // standard variant expected, or -1 for "left as it was"
};

class PaletteChoice : public PictureTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PaletteChoice, SetsTheChosenPalette) {
    const PaletteCase c = GetParam();
    for (std::int16_t i = 0; i < 16; ++i) set_palette_entry(i, 0xF0F);
    write("p.ped", 8, 1, Bytes(4, 0), false);
    gs.palette_choice = c.choice;
    gs.picture_kind = 0;
    ASSERT_EQ(load_picture(0, 0, "p.ped"), 0);
    std::array<std::uint16_t, 16> want{};
    if (c.file_palette) want = kFilePalette;
    else if (c.standard >= 0) want = picture::standard_palette(c.standard);
    else want.fill(0xF0F);
    EXPECT_EQ(palette(), want);
}

INSTANTIATE_TEST_SUITE_P(Choices, PaletteChoice,
                         ::testing::Values(PaletteCase{-2, false, -1}, PaletteCase{-1, true, 0}, PaletteCase{0, false, 0},
                                           PaletteCase{7, false, 7}, PaletteCase{8, false, 0}, PaletteCase{9, false, 9}));

TEST(StandardPalette, VariantsReplaceTheirEntries) {
    const auto plain = picture::standard_palette(0);
    EXPECT_EQ(plain[4], 0xF00);
    EXPECT_EQ(plain[8], 0x777);
    const auto seven = picture::standard_palette(7);
    EXPECT_EQ(seven[0], 0x0D0);
    EXPECT_EQ(seven[6], 0x432);
    EXPECT_EQ(seven[15], 0x3A3);
    const auto nine = picture::standard_palette(9);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 8, nine.begin()));
    EXPECT_EQ(nine[9], 0x121);
    EXPECT_EQ(nine[15], 0x99A);
    EXPECT_EQ(picture::standard_palette(8), plain);
}

TEST_F(PictureTest, EveryKindDrawsThePicture) {
    // Neighbouring byte columns and neighbouring lines differ in colour, so a swapped plane,
    // column or line shows. The picture covers byte columns 20 to 27, pixels 160 to 223.
    const auto colour = [](int x, int y) { return (x / 8 + y) % 16; };
    const Bytes data = planes_of(64, 20, colour);
    write("k.pex", 64, 20, data, true);
    write("k.ped", 64, 20, data, false);
    for (const std::int16_t kind : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{3}, std::int16_t{10}}) {
        fill_screen(0);
        gs.picture_kind = kind;
        char name[] = "k.pex";
        // Kinds 0 and -1 read the plain copy: changing index 4 turns k.pex into k.ped.
        if (kind <= 0) name[4] = 'd';
        // The streamed kind, 10, opens the file again under this name, so it has to match the
        // argument of load_picture.
        gs.picture_name = name;
        ASSERT_EQ(load_picture(160, 50, name), 0) << kind;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 64; ++x) ASSERT_EQ(pixel(160 + x, 50 + y), colour(x, y)) << kind << " " << x << "," << y;
        EXPECT_EQ(pixel(159, 50), 0);
        EXPECT_EQ(pixel(224, 50), 0);
    }
    EXPECT_EQ(gs.plane_size, 8 * 20);
}

// With kind 5 the file's data bytes end up in packed_buffer as they are, and plane_buffer stays
// empty. The data are stored plain so that they can be compared directly: 4 planes x 2 bytes x 2
// lines = 16 bytes.
TEST_F(PictureTest, OtherPositiveKindReadsButDoesNotDecode) {
    const Bytes data = planes_of(16, 2, [](int, int) { return 15; });
    write("o.pex", 16, 2, data, false);
    gs.picture_kind = 5;
    gs.picture_effect = 7;   // not drawn
    ASSERT_EQ(load_picture(0, 0, "o.pex"), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), packed_buffer.begin()));
    EXPECT_EQ(gs.picture_data_size, data.size());
    EXPECT_TRUE(std::all_of(plane_buffer.begin(), plane_buffer.end(), [](auto b) { return b == 0; }));
}

// Effect 9 stops after the header and palette. The marker 0x42 and the zero beside it would both
// turn into 0xFF if the data were read.
TEST_F(PictureTest, EffectNineReadsOnlyHeaderAndPalette) {
    write("n.ped", 16, 2, Bytes(16, 0xFF), false);
    plane_buffer[0] = 0x42;
    gs.picture_kind = 0;
    gs.picture_effect = 9;
    gs.palette_choice = -1;
    ASSERT_EQ(load_picture(0, 0, "n.ped"), 0);
    EXPECT_EQ(plane_buffer[0], 0x42);
    EXPECT_EQ(plane_buffer[1], 0);
    EXPECT_EQ(gs.picture_data_offset, 0);
    EXPECT_EQ(picture_width(), 16);
    EXPECT_EQ(palette(), kFilePalette);
    EXPECT_EQ(screen(0, 0, 0), 0);
}

// The 128,000 decoded bytes are split at 64,000, which puts planes 0 and 1 in plane_buffer and
// planes 2 and 3 in packed_buffer. Drawing has to change buffers between planes 1 and 2.
TEST_F(PictureTest, FullScreenStreamedPictureUsesBothBuffers) {
    const auto colour = [](int x, int y) { return (x * 7 + y * 3) / 5 % 16; };
    const Bytes data = planes_of(640, 400, colour);
    write("full.pex", 640, 400, data, true);
    gs.picture_kind = 10;
    char name[] = "full.pex";
    gs.picture_name = name;
    ASSERT_EQ(load_picture(0, 0, name), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 64000, plane_buffer.begin()));
    EXPECT_TRUE(std::equal(data.begin() + 64000, data.end(), packed_buffer.begin()));
    for (int p = 0; p < 4; ++p) {
        auto plane = t_.machine.plane(0, p);
        ASSERT_TRUE(std::equal(plane.begin(), plane.begin() + 32000, data.begin() + p * 32000)) << "plane " << p;
    }
}

TEST_F(PictureTest, StreamOfExactlySplitSizeLeavesPackedBufferAlone) {
    // 640 x 100: four planes of 8,000 bytes = 32,000; 640 x 200 = 64,000 exactly.
    const Bytes data = planes_of(640, 200, [](int x, int y) { return (x + y) % 16; });
    write("split.pex", 640, 200, data, true);
    packed_buffer.fill(0x77);
    gs.picture_kind = 10;
    char name[] = "split.pex";
    gs.picture_name = name;
    ASSERT_EQ(load_picture(0, 0, name), 0);
    EXPECT_TRUE(std::all_of(packed_buffer.begin(), packed_buffer.end(), [](auto b) { return b == 0x77; }));
    EXPECT_EQ(pixel(639, 199), (639 + 199) % 16);
}

TEST_F(PictureTest, PositionIsTakenInWholeBytes) {
    // Colour 5 sets planes 0 and 2 only. x = 100 becomes byte column 100 / 8 = 12, so the picture
    // begins at pixel 96.
    write("b.ped", 8, 1, planes_of(8, 1, [](int, int) { return 5; }), false);
    gs.picture_kind = 0;
    ASSERT_EQ(load_picture(100, 7, "b.ped"), 0);
    EXPECT_EQ(screen(0, 12, 7), 0xFF);   // pixel 96
    EXPECT_EQ(screen(2, 12, 7), 0xFF);
    EXPECT_EQ(screen(1, 12, 7), 0x00);
    EXPECT_EQ(pixel(95, 7), 0);
    EXPECT_EQ(pixel(96, 7), 5);
}

// Runs the two cache modes in turn: mode 1 files the picture under the slot without drawing, then
// set_cache_draw switches to mode 2, which draws from the slot. The file is deleted and the header
// cleared in between, so size and pixels can come only from the cache.
TEST_F(PictureTest, CacheStoresThenDrawsWithoutTheFile) {
    const auto colour = [](int x, int) { return x < 8 ? 3 : 0; };
    write("g.ped", 16, 4, planes_of(16, 4, colour), false);
    gs.picture_kind = 0;
    gs.palette_choice = -1;
    cache_mode = 1;
    gs.cache_slot = 16;
    ASSERT_EQ(load_picture(0, 0, "g.ped"), 0);
    EXPECT_EQ(gs.cache_width[16], 16);
    EXPECT_EQ(gs.cache_height[16], 4);
    EXPECT_EQ(gs.cache_size[16], 32);
    EXPECT_EQ(screen(0, 0, 0), 0);   // nothing drawn
    fs::remove("g.ped");

    fill_screen(12);
    for (std::int16_t i = 0; i < 16; ++i) set_palette_entry(i, 0x123);
    gs.picture_header.fill(0);
    set_cache_draw();
    gs.cache_slot = 16;
    ASSERT_EQ(load_picture(320, 100, "g.ped"), 0);
    EXPECT_EQ(pixel(320, 100), 3);
    EXPECT_EQ(pixel(328, 100), 12);   // colour 0 is transparent
    EXPECT_EQ(palette()[5], 0x123);
    EXPECT_EQ(picture_width(), 16);
}

// --- Effects -----------------------------------------------------------------------------------

TEST_F(PictureTest, TransparencyLetsScreenShowThroughColourZero) {
    write("t.ped", 8, 1, planes_of(8, 1, [](int x, int) { return x < 4 ? 0 : 9; }), false);
    // The opaque case of effect 0 has to come first. It saves nothing, and packed_buffer is then
    // still zero from SetUp; the later cases leave 0xFF there.
    for (const std::int16_t effect : {std::int16_t{0}, std::int16_t{3}}) {
        for (const std::int16_t transparent : {std::int16_t{0}, std::int16_t{1}}) {
            fill_screen(12);
            gs.picture_kind = 0;
            gs.picture_effect = effect;
            gs.picture_transparent = transparent;
            ASSERT_EQ(load_picture(0, 0, "t.ped"), 0);
            EXPECT_EQ(pixel(0, 0), transparent ? 12 : 0) << effect << transparent;
            // 9, not 13 (12 | 9): a non-zero pixel replaces the screen in all four planes.
            EXPECT_EQ(pixel(5, 0), 9);
            EXPECT_EQ(gs.picture_transparent, 0);
            // The screen under the picture is kept in the packed buffer.
            EXPECT_EQ(packed_buffer[2], effect == 0 && !transparent ? 0x00 : 0xFF);
        }
    }
}

TEST_F(PictureTest, LineByLineWaitsPerLine) {
    write("l.ped", 16, 6, planes_of(16, 6, [](int, int) { return 1; }), false);
    gs.picture_kind = 0;
    gs.picture_effect = 1;
    gs.line_delay = 1;
    const auto before = t_.machine.retraces();
    ASSERT_EQ(load_picture(0, 0, "l.ped"), 0);
    EXPECT_EQ(t_.machine.retraces() - before, 6u);
    EXPECT_EQ(pixel(15, 5), 1);
}

TEST_F(PictureTest, RevealWalksColumnsDiagonally) {
    // bpl = 8: pass j writes column (j + 4i) mod 8 of line i; pass 0 goes 0, 4, 0, 4 and pass 5 goes 5, 1, 5, 1.
    write("r.ped", 64, 8, planes_of(64, 8, [](int, int) { return 1; }), false);
    std::vector<std::vector<int>> written_per_pass;
    std::vector<std::uint8_t> seen(64, 0);
    // The hook runs at each retrace. Comparing with `seen` leaves the bytes that are new since the
    // last one, in line order, and this splits the drawing into its passes because a pass ends
    // with one wait. Colour 1 lives in plane 0, so looking there is enough.
    t_.host.set_retrace_hook([&](pc98::Machine& m) {
        std::vector<int> now;
        for (int i = 0; i < 8; ++i)
            for (int c = 0; c < 8; ++c) {
                const bool on = m.plane(0, 0)[static_cast<std::size_t>(i * 80 + c)] != 0;
                if (on && !seen[static_cast<std::size_t>(i * 8 + c)]) {
                    seen[static_cast<std::size_t>(i * 8 + c)] = 1;
                    now.push_back(c);
                }
            }
        written_per_pass.push_back(now);
    });
    gs.picture_kind = 0;
    gs.picture_effect = 3;
    gs.pass_delay = 1;
    ASSERT_EQ(load_picture(0, 0, "r.ped"), 0);
    // The hook refers to locals of this test and must not outlive them; TearDown runs after they
    // are gone.
    t_.host.set_retrace_hook(nullptr);
    ASSERT_EQ(written_per_pass.size(), 8u);
    EXPECT_EQ(written_per_pass[0], (std::vector<int>{0, 4, 0, 4, 0, 4, 0, 4}));
    EXPECT_EQ(written_per_pass[5], (std::vector<int>{5, 1, 5, 1, 5, 1, 5, 1}));
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](auto s) { return s == 1; }));
}

// Effect 4 takes only the size from the file here: the picture's colour 6 is not expected
// anywhere. The area is 4 byte columns wide, which makes 4 passes.
TEST_F(PictureTest, WipeSources) {
    write("w.ped", 32, 4, planes_of(32, 4, [](int, int) { return 6; }), false);
    struct Case {
        std::int16_t source;
        int want;   // colour of the wiped area; -1 = the screen as it was
    };
    // -2 stands for the saved bytes, source 2. They are 0xFF in plane 0 and zero in planes 1 to 3,
    // hence colour 1 further down.
    for (const Case c : {Case{0, 15}, Case{1, 0}, Case{2, -2}, Case{3, -1}}) {
        fill_screen(10);
        for (std::size_t k = 0; k < 16; ++k) packed_buffer[k] = 0xFF;   // plane 0 of the saved bytes
        std::fill(packed_buffer.begin() + 16, packed_buffer.begin() + 64, 0);
        gs.picture_kind = 0;
        gs.picture_effect = 4;
        gs.wipe_source = c.source;
        gs.pass_delay = 1;
        const auto before = t_.machine.retraces();
        ASSERT_EQ(load_picture(8, 0, "w.ped"), 0);
        EXPECT_EQ(t_.machine.retraces() - before, 4u) << c.source;   // a wait per pass, whatever the source
        EXPECT_EQ(gs.wipe_source, 0);
        const int want = c.want == -2 ? 1 : c.want == -1 ? 10 : c.want;
        EXPECT_EQ(pixel(8, 0), want) << c.source;
        EXPECT_EQ(pixel(39, 3), want) << c.source;
        EXPECT_EQ(pixel(40, 3), 10) << c.source;
    }
}

// The wipe depends on the screen bytes the reveal has saved, so the two calls belong together in
// this order. The samples reach 8 pixels past the picture on the left and right to catch damage
// outside it.
TEST_F(PictureTest, RevealThenWipeRestoresTheScreen) {
    write("s.pex", 32, 8, planes_of(32, 8, [](int x, int) { return x % 3 ? 0 : 13; }), true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 48; ++x) plot_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>((x + y) % 16));
    std::vector<int> before;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 48; ++x) before.push_back(pixel(x, y));
    char name[] = "s.pex";
    show_picture_reveal(8, 0, name, 1);
    EXPECT_EQ(pixel(8, 0), 13);
    EXPECT_EQ(pixel(9, 0), (9 + 0) % 16);   // colour 0 showed the screen through
    erase_picture_wipe(8, 0, name);
    std::vector<int> after;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 48; ++x) after.push_back(pixel(x, y));
    EXPECT_EQ(after, before);
    EXPECT_EQ(gs.picture_effect, 3);
    EXPECT_EQ(gs.picture_transparent, 0);
}

TEST_F(PictureTest, PlotPixel) {
    plot_pixel(639, 399, 5);
    EXPECT_EQ(pixel(639, 399), 5);
    // 2 over 5 shows that clear bits are written as well; merely adding bits would give 7.
    plot_pixel(639, 399, 2);
    EXPECT_EQ(pixel(639, 399), 2);
    fill_screen(0);
    for (const auto& [x, y] : {std::pair{640, 0}, std::pair{-1, 0}, std::pair{0, 400}, std::pair{0, -1}}) {
        plot_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 5);
    }
    for (int p = 0; p < 4; ++p) {
        auto plane = t_.machine.plane(0, p);
        EXPECT_TRUE(std::all_of(plane.begin(), plane.end(), [](auto b) { return b == 0; })) << p;
    }
}

// --- Failures and limits ----------------------------------------------------------------------

TEST_F(PictureTest, FailureIsReportedOnTheTextScreen) {
    std::array<std::string, pc98::kTextRows> during{};
    bool answered = false;
    // show_picture waits at a prompt after reporting the failure, so the answer has to come from
    // inside the retrace hook. The hook holds back until the status line is on the screen, keeps a
    // copy of the text and then gives both a key and a mouse click, once.
    t_.host.set_retrace_hook([&](pc98::Machine& m) {
        if (answered) return;
        const auto rows = pc98::host::text_rows(m.state());
        if (rows[20].find("pr = 1") == std::string::npos) return;
        during = rows;
        answered = true;
        m.key_press(pc98::Machine::Key::Return, false, false);
        m.mouse_button(0, true);
        m.mouse_button(0, false);
    });
    char name[] = "gone.pex";
    gs.picture_name = name;
    show_picture();
    t_.host.set_retrace_hook(nullptr);
    ASSERT_TRUE(answered);
    EXPECT_EQ(during[20].substr(0, 30), "  pr = 1    fname = gone.pex");
    EXPECT_NE(during[22].find("グラフィックデータがありません！"), std::string::npos);
    EXPECT_EQ(pc98::host::text_rows(t_.machine.state())[20], "");   // blanked after the prompt
}

// A line of this picture is 4000 / 8 = 500 bytes, and x = 600 is byte column 75, so only 5 of them
// fit. Drawn unclipped, the sixth would land in column 0 of the next line.
TEST_F(PictureTest, HostileHeadersStayInsideBuffersAndScreen) {
    // A picture far larger than the screen and its buffers, at a position near the right edge.
    write("huge.ped", 4000, 3000, Bytes(70000, 0xFF), false);
    gs.picture_kind = 0;
    for (const std::int16_t effect : {std::int16_t{0}, std::int16_t{1}, std::int16_t{3}, std::int16_t{4}}) {
        fill_screen(0);
        gs.picture_effect = effect;
        gs.picture_transparent = effect == 0 ? 1 : 0;
        ASSERT_EQ(load_picture(600, 390, "huge.ped"), 0);
        EXPECT_EQ(pixel(599, 395), 0) << effect;   // nothing wraps to the left of the picture
        EXPECT_EQ(pixel(0, 0), 0) << effect;
    }
    gs.picture_effect = 0;
    ASSERT_EQ(load_picture(-100, -50, "huge.ped"), 0);
    gs.picture_kind = 3;
    write("huge.pex", 4000, 3000, Bytes(60000, 0xFF), true);
    fill_screen(0);
    plane_buffer.fill(0);
    ASSERT_EQ(load_picture(0, 0, "huge.pex"), 0);
    EXPECT_EQ(pixel(0, 0), 1);       // plane 0's first 120 lines are in the decoded data
    EXPECT_EQ(pixel(639, 119), 1);
    EXPECT_EQ(pixel(0, 120), 0);     // past the plane buffer: not drawn
}

// The status `f` ends the program with, and what it wrote to the console on the way (the
// console's lines reach standard error too).
template <class F>
std::pair<std::optional<int>, std::string> ending_of(F&& f) {
    ::testing::internal::CaptureStderr();
    const std::optional<int> status = pc98::testing::exit_status_of(f);
    return {status, ::testing::internal::GetCapturedStderr()};
}

// The limit counts the data bytes in the file, not the size in the header, which is 8 x 1 in both
// cases: 64,000 pass and 64,001 end the program.
TEST_F(PictureTest, DataOverLimitEndsWithStatusOne) {
    write("big.pex", 8, 1, Bytes(64001, 0), false);
    write("edge.pex", 8, 1, Bytes(64000, 0), false);
    gs.picture_kind = 3;
    EXPECT_EQ(load_picture(0, 0, "edge.pex"), 0);
    const auto [status, console] = ending_of([] { load_picture(0, 0, "big.pex"); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(console.find("64kb以上の圧縮ファイルは取り扱えません！"), std::string::npos) << console;
}

// decode_picture is called without a load before it, so its own attempt to open gs.picture_name is
// the one that fails.
TEST_F(PictureTest, StreamThatCannotBeReopenedEndsWithStatusOne) {
    gs.picture_kind = 10;
    char name[] = "vanished.pex";
    gs.picture_name = name;
    const auto [status, console] = ending_of([] { decode_picture(0); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(console.find("fname = vanished.pex"), std::string::npos) << console;
}

// --- Wrappers -------------------------------------------------------------------------------

TEST_F(PictureTest, ChipOnNumberGoesToItsGridCell) {
    // The width of 16 matters: x = 470 is drawn from pixel 464, and the sample at 470 still falls
    // inside.
    write("tip.ped", 16, 2, planes_of(16, 2, [](int, int) { return 7; }), false);
    struct Case {
        std::int16_t number, column, x, y;
    };
    for (const Case c : {Case{1, 0, 416, 81}, Case{2, 1, 470, 81}, Case{3, 2, 524, 81}, Case{36, 2, 524, 81 + 18 * 11}}) {
        gs.roulette_number = c.number;
        show_chip_on_number();
        EXPECT_EQ(gs.chip_column, c.column);
        EXPECT_EQ(gs.chip_x, c.x);
        EXPECT_EQ(gs.chip_y, c.y);
        EXPECT_EQ(pixel(c.x, c.y), 7) << c.number;
        EXPECT_EQ(gs.picture_transparent, 0);
    }
}

// No test machine or screen library is set up here: the functions may only store values.
TEST(PictureWrappers, DefaultsOnlySetFields) {
    gs = GameState{};
    set_packed_defaults();
    EXPECT_EQ(gs.picture_kind, 3);
    EXPECT_EQ(gs.picture_x, 224);
    EXPECT_EQ(gs.picture_y, 112);
    set_raw_defaults();
    EXPECT_EQ(gs.picture_kind, 0);
    gs.picture_effect = 1;
    set_cache_draw();
    EXPECT_EQ(cache_mode, 2);
    EXPECT_EQ(gs.picture_transparent, 1);
    EXPECT_EQ(gs.picture_effect, 0);
    // cache_mode lives outside gs, so resetting gs does not clear it; left at 2, later loads in
    // the same process would draw from the cache.
    cache_mode = 0;
}

}  // namespace
}  // namespace game
