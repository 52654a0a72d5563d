// Bitmaps and font text put on the planes.
#include <array>
#include <vector>

#include "fixture.h"
#include "screen/blitter.h"
#include "screen/timing.h"

namespace game::testing {
namespace {

using BlitterTest = GraphicsFixture;

// Builds the byte layout the blitters read: width and height as little-endian words, then the
// planes one after another, each with h rows of (w + 7) / 8 bytes. A width of 17 gives 3 bytes a
// row, so in a bitmap 3 rows high plane 1 starts at byte 4 + 9. A width of 0 leaves just the four
// header bytes. The contents depend on the seed alone, so a failing case repeats exactly.
std::vector<uint8_t> bitmap(int w, int h, int planes, uint8_t seed) {
    const int bpl = (w + 7) / 8;
    std::vector<uint8_t> b(4 + size_t(planes * bpl * h));
    b[0] = static_cast<uint8_t>(w);
    b[1] = static_cast<uint8_t>(w >> 8);
    b[2] = static_cast<uint8_t>(h);
    b[3] = static_cast<uint8_t>(h >> 8);
    uint32_t v = seed * 2654435761u + 1;
    for (size_t i = 4; i < b.size(); ++i) {
        v = v * 1103515245u + 12345u;
        // Takes bits 16 to 23 because the low bits of such a generator repeat after very few
        // steps.
        b[i] = static_cast<uint8_t>(v >> 16);
    }
    return b;
}

TEST_F(BlitterTest, MasksAtXZeroAndXThree) {
    sixteen_colour = 0;
    auto b = bitmap(16, 1, 3, 0);
    // With all-zero pixels in mode 0 over a screen of ones, each bit that is written turns to 0,
    // so the bytes read back are the write masks themselves.
    std::fill(b.begin() + 4, b.end(), uint8_t{0});
    fill_page(0, 0xFF);
    EXPECT_EQ(put_bitmap(0, 0, b.data(), 0), 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(byte(0, p, 0), 0x00);
        EXPECT_EQ(byte(0, p, 1), 0x00);
        EXPECT_EQ(byte(0, p, 2), 0xFF);
        EXPECT_EQ(byte(0, p, 80), 0xFF);
    }
    EXPECT_EQ(byte(0, 3, 0), 0xFF);  // plane E000h takes no part with 8 colours

    fill_page(0, 0xFF);
    // From x = 3 the sixteen pixels cover columns 3 to 18, so a bitmap two bytes wide touches
    // three screen bytes.
    EXPECT_EQ(put_bitmap(3, 0, b.data(), 0), 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(byte(0, p, 0), 0xE0);  // written under 1Fh
        EXPECT_EQ(byte(0, p, 1), 0x00);
        EXPECT_EQ(byte(0, p, 2), 0x1F);  // written under E0h
        EXPECT_EQ(byte(0, p, 3), 0xFF);
    }
}

TEST_F(BlitterTest, RefusalsAndResults) {
    const auto b = bitmap(16, 8, 4, 1);
    fill_page(0, 0xFF);
    // 625 + 16 = 641 passes the right edge by one pixel, and below 393 + 8 = 401 passes the bottom
    // by one line. The call at (624, 392) ends exactly on 640 and 400 and must be accepted.
    EXPECT_EQ(put_bitmap(625, 0, b.data(), 0), 1);  // right edge at 640
    EXPECT_EQ(put_bitmap(0, 393, b.data(), 0), 1);
    EXPECT_EQ(put_bitmap(-1, 0, b.data(), 0), 1);
    EXPECT_EQ(put_mask_bitmap(625, 0, b.data(), 7, 0), 1);
    // Each pixel still reads 15, so a refusal comes before the first write and never leaves half a
    // bitmap.
    EXPECT_EQ(count(15), 640 * 400);  // nothing drawn
    EXPECT_EQ(put_bitmap(624, 392, b.data(), 0), 0);

    auto empty = bitmap(0, 5, 1, 0);
    EXPECT_EQ(put_bitmap(0, 0, empty.data(), 0), 3);
    EXPECT_EQ(put_mask_bitmap(0, 0, empty.data(), 1, 0), 3);
    // The corner is checked before the size, the size before the far edges.
    EXPECT_EQ(put_bitmap(-1, 0, empty.data(), 0), 1);
    EXPECT_EQ(put_mask_bitmap(0, -1, empty.data(), 1, 0), 1);
    EXPECT_EQ(put_bitmap(700, 0, empty.data(), 0), 3);
    // Four planes of 80 x 400 bytes make 128,000 bytes of pixel data. The mask call gets the same
    // buffer but takes it as a single plane.
    const auto big = bitmap(640, 400, 4, 0);
    EXPECT_EQ(put_bitmap(0, 0, big.data(), 0), 2);
    EXPECT_EQ(put_mask_bitmap(0, 0, big.data(), 1, 0), 0);  // one plane: no size limit
}

// Pixel by pixel, as the raster modes define it.
int reference_op(int mode, int d, int s) {
    // Both d and s must be single bits, 0 or 1, because ! turns any other nonzero value into 0.
    // The caller applies this to one plane at a time.
    switch (mode) {
        case 0: return s;
        case 1: return !s;
        case 2: return d | s;
        case 3: return d & s;
        case 4: return d ^ s;
        default: return d & !s;
    }
}

TEST_F(BlitterTest, EveryModeAndShiftWritesWhatThePixelRuleSays) {
    // Brings the fourth plane in, so the comparison covers all four bits of a pixel's colour.
    sixteen_colour = 1;
    // Modes 6 and -1 are out of the usual range and are expected to draw as mode 5 does.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, -1})
        for (int x = 0; x < 16; ++x)
            for (int w : {1, 5, 8, 9, 17, 33}) {
                const auto b = bitmap(w, 3, 4, static_cast<uint8_t>(mode * 31 + x * 7 + w));
                fill_page(0, 0);
                for (int i = 0; i < 5 * 80; ++i)
                    for (int p = 0; p < 4; ++p) byte(0, p, i) = static_cast<uint8_t>(i * 37 + p * 11);
                // The widest reach is x = 15 plus w = 33, which is 48, so 64 columns also take in
                // untouched pixels on the right. They must keep their old colour.
                std::array<std::array<int, 64>, 3> before{};
                for (int y = 0; y < 3; ++y)
                    for (int i = 0; i < 64; ++i) before[size_t(y)][size_t(i)] = pixel(i, y + 1);
                ASSERT_EQ(put_bitmap(static_cast<int16_t>(x), 1, b.data(), static_cast<int16_t>(mode)), 0);
                const int bpl = (w + 7) / 8;
                for (int y = 0; y < 3; ++y)
                    for (int i = 0; i < 64; ++i) {
                        int want = before[size_t(y)][size_t(i)];
                        if (i >= x && i < x + w) {
                            int src = 0;
                            // Gathers the colour from the planes, the leftmost pixel being the top
                            // bit. With w = 17 (3 bytes a row), plane 2, row 1 and the tenth
                            // pixel, the byte is 4 + 18 + 3 + 1 = 26 and the bit is 6.
                            for (int p = 0; p < 4; ++p)
                                src |= ((b[4 + size_t(p * bpl * 3 + y * bpl + (i - x) / 8)] >> (7 - (i - x) % 8)) & 1) << p;
                            if (mode >= 5 || mode < 0) {
                                // Transparency goes by the whole colour and not by plane: source 2
                                // over screen 7 gives 2, where an OR of the planes would give 7.
                                want = src ? src : want;  // colour 0 shows the screen
                            } else {
                                want = 0;
                                for (int p = 0; p < 4; ++p)
                                    want |= reference_op(mode, (before[size_t(y)][size_t(i)] >> p) & 1, (src >> p) & 1) << p;
                            }
                        }
                        ASSERT_EQ(pixel(i, y + 1), want) << "mode " << mode << " x " << x << " w " << w << " at " << i << "," << y;
                    }
            }
}

TEST_F(BlitterTest, MaskColoursPerPlane) {
    sixteen_colour = 1;
    auto b = bitmap(8, 1, 1, 0);
    b[4] = 0xF0;
    struct Case {
        int mode;
        std::array<uint8_t, 4> want;  // planes 0-3 over a screen of 0x3C in every plane
    };
    // The mask is F0h and the colour 5 is binary 0101, so planes 0 and 2 see a source of F0h and
    // planes 1 and 3 a source of 0. In mode 4 that is 3Ch ^ F0h = CCh and 3Ch ^ 0 = 3Ch. In mode 5
    // the masked pixels are cleared in the planes the colour lacks, 3Ch & 0Fh = 0Ch.
    constexpr Case kCases[] = {
        {5, {0xFC, 0x0C, 0xFC, 0x0C}},
        {2, {0xFC, 0x3C, 0xFC, 0x3C}},
        {0, {0xF0, 0x00, 0xF0, 0x00}},
        {1, {0x0F, 0xFF, 0x0F, 0xFF}},
        {3, {0x30, 0x00, 0x30, 0x00}},
        {4, {0xCC, 0x3C, 0xCC, 0x3C}},
    };
    for (const Case& c : kCases) {
        // Each case draws over the last one's result, so the background has to be put back first.
        for (int p = 0; p < 4; ++p) byte(0, p, 0) = 0x3C;
        EXPECT_EQ(put_mask_bitmap(0, 0, b.data(), 5, static_cast<int16_t>(c.mode)), 0);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(byte(0, p, 0), c.want[size_t(p)]) << "mode " << c.mode << " plane " << p;
    }
    // With 8 colours plane E000h is left alone.
    sixteen_colour = 0;
    // If plane 3 took part it would become 0Ch, as in the first case above.
    for (int p = 0; p < 4; ++p) byte(0, p, 0) = 0x3C;
    put_mask_bitmap(0, 0, b.data(), 5, 5);
    EXPECT_EQ(byte(0, 3, 0), 0x3C);
}

TEST_F(BlitterTest, ModeFiveLeavesColourZeroTransparent) {
    sixteen_colour = 0;
    auto b = bitmap(8, 1, 3, 0);
    b[4] = 0x80;  // pixel 0 colour 1
    b[5] = 0x40;  // pixel 1 colour 2
    b[6] = 0x00;
    // Sets the first eight pixels to colour 7. Pixel 1 must then fall to 2, which shows that an
    // opaque pixel also clears the planes its colour lacks.
    for (int p = 0; p < 3; ++p) byte(0, p, 0) = 0xFF;
    EXPECT_EQ(put_bitmap(0, 0, b.data(), 5), 0);
    EXPECT_EQ(pixel(0, 0), 1);
    EXPECT_EQ(pixel(1, 0), 2);
    for (int x = 2; x < 8; ++x) EXPECT_EQ(pixel(x, 0), 7);
}

// The 8 x 16 font pattern of a one-byte character, pixel by pixel.
std::array<std::array<int, 16>, 16> glyph(uint16_t jis) {
    std::array<uint8_t, 34> raw{};
    pc98::font_pattern(jis, raw);
    std::array<std::array<int, 16>, 16> g{};
    // The pattern has two leading bytes, and a 2 in the first marks sixteen columns, stored as two
    // bytes a row. Otherwise a row is one byte and columns 8 to 15 are returned as 0.
    const bool wide = raw[0] == 2;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // For a wide pattern, row 3 and column 10 come from raw[2 + 6 + 1], bit 5.
            const uint8_t v = wide ? raw[2 + size_t(2 * r + c / 8)] : (c < 8 ? raw[2 + size_t(r)] : 0);
            g[size_t(r)][size_t(c)] = (v >> (7 - c % 8)) & 1;
        }
    return g;
}

TEST_F(BlitterTest, FontTextAtHalfSize) {
    fill_page(0, 0xFF);
    EXPECT_EQ(draw_font_text(100, 50, 0, 0, 0, 7, 0, "AB", 1), 0);
    for (int ch = 0; ch < 2; ++ch) {
        // A one-byte character's pattern is found at 8000h plus its code, so 'A' is 8041h.
        const auto g = glyph(static_cast<uint16_t>(0x8041 + ch));
        // Half size makes the cell 4 pixels wide, and the spacing of 1 gives a step of 5.
        const int x0 = 100 + ch * 5;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) {
                // A half-size pixel is lit if any of the four glyph pixels it stands for is lit.
                // Pixel (1, 2) takes rows 4 and 5 of columns 2 and 3. Unlit ones are written as 0,
                // since mode 0 covers the background.
                const int lit = g[size_t(2 * y)][size_t(2 * x)] | g[size_t(2 * y)][size_t(2 * x + 1)] |
                                g[size_t(2 * y + 1)][size_t(2 * x)] | g[size_t(2 * y + 1)][size_t(2 * x + 1)];
                EXPECT_EQ(pixel(x0 + x, 50 + y), lit ? 7 : 0) << ch << " " << x << "," << y;
            }
    }
    EXPECT_EQ(pixel(104, 50), 15);  // the spacing column is untouched
    EXPECT_EQ(pixel(100, 58), 15);
    EXPECT_EQ(pixel(109, 50), 15);
}

TEST_F(BlitterTest, DoubleWidthTwoByteCharacter) {
    const uint16_t sjis = 0x82A0;  // hiragana a
    draw_font_text(200, 100, 2, 1, 0, 3, 5, "\x82\xa0", 0);
    // The text is Shift JIS but the font is addressed by JIS code, so the code is converted before
    // the lookup. Horizontal scale 2 draws each glyph column twice, hence x / 2 below.
    const auto g = glyph(sjis_to_jis(sjis));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) EXPECT_EQ(pixel(200 + x, 100 + y), g[size_t(y)][size_t(x / 2)] ? 3 : 0) << x << "," << y;
}

TEST_F(BlitterTest, VerticalTextTurnsCounterClockwise) {
    // One-byte 'F' at scale 1: a 16 x 8 cell above (x, y), the glyph's right column on top.
    draw_font_text(300, 200, 1, 1, 1, 2, 2, "FF", 0);
    const auto g = glyph(0x8046);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c) {
            EXPECT_EQ(pixel(300 + c, 192 + r), g[size_t(c)][size_t(7 - r)] ? 2 : 0) << r << "," << c;
            EXPECT_EQ(pixel(300 + c, 184 + r), g[size_t(c)][size_t(7 - r)] ? 2 : 0) << r << "," << c;  // the next one above
        }
}

}  // namespace
}  // namespace game::testing
