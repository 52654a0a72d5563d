/*
 * Checks the picture file layout byte by byte, in both directions. Files are built in memory,
 * either by hand through a signature builder or with make_header and make_picture_file, and are
 * then judged by signature_matches or read back by parse_picture_file. The table of signature
 * cases settles which of the first 30 bytes count: 0 to 25 do, 26 to 29 do not. Nothing touches
 * the disk and the tests share no state, so their order does not matter.
 */
#include "picture/picture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An `at` beyond the end changes nothing, which lets callers pass 99 for an unaltered signature. A
// `size` below the text's length cuts the text; a larger one pads it with zeros.
Bytes signature_with(std::size_t at, std::uint8_t value, std::size_t size = kSignatureSize) {
    Bytes b(size, 0);
    std::copy_n(kSignatureText.begin(), std::min(size, kSignatureText.size()), b.begin());
    if (at < size) b[at] = value;
    return b;
}

struct SignatureCase {
    const char* what;
    Bytes bytes;
    bool accepted;
};

class Signature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(Signature, Compare) { EXPECT_EQ(signature_matches(GetParam().bytes), GetParam().accepted) << GetParam().what; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Signature,
    ::testing::Values(SignatureCase{"exact, zeros after", signature_with(29, 0), true},
                      SignatureCase{"bytes 26-29 not examined", [] {
                                        Bytes b = signature_with(26, 0xFF);
                                        b[27] = 'X';
                                        b[29] = 0x81;
                                        return b;
                                    }(), true},
                      SignatureCase{"byte 25 not zero", signature_with(25, ' '), false},
                      SignatureCase{"first byte differs", signature_with(0, 0x82), false},
                      SignatureCase{"last text byte differs", signature_with(24, '}'), false},
                      SignatureCase{"zero inside the text", signature_with(10, 0), false},
                      SignatureCase{"all zero", Bytes(30, 0), false},
                      SignatureCase{"short file of the text alone", signature_with(99, 0, 25), true},
                      SignatureCase{"short file cut inside the text", signature_with(99, 0, 20), false}));

TEST(PictureFile, HeaderFieldsRoundTrip) {
    Palette pal{};
    // Entry i becomes i in all three hex digits, so entry 3 is 0x333 and both bytes of entries 1
    // to 15 are non-zero; the count of 30 further down rests on that.
    for (std::size_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<std::uint16_t>(0x111 * i);
    const Header h = make_header(640, 400, pal);
    EXPECT_EQ(header_width(h), 640);
    EXPECT_EQ(header_height(h), 400);
    EXPECT_EQ(header_palette(h), pal);
    // Width at file offset 114, height at 116, palette entry 1 at 124, little-endian.
    const Bytes file = make_picture_file(h, Bytes{1, 2, 3});
    ASSERT_EQ(file.size(), kDataOffset + 3);
    EXPECT_EQ(file[114], 0x80);
    EXPECT_EQ(file[115], 0x02);
    EXPECT_EQ(file[116], 0x90);
    EXPECT_EQ(file[117], 0x01);
    EXPECT_EQ(file[124], 0x11);
    EXPECT_EQ(file[125], 0x01);
    EXPECT_EQ(file[25], 0);
    EXPECT_EQ(file[264], 1);
    std::size_t nonzero_header = 0;
    for (std::size_t i = kSignatureSize; i < kDataOffset; ++i) nonzero_header += file[i] != 0;
    EXPECT_EQ(nonzero_header, 4u + 30u);   // width, height and 15 non-zero palette words

    const auto parsed = parse_picture_file(file);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(header_width(parsed->header), 640);
    EXPECT_EQ(Bytes(parsed->data.begin(), parsed->data.end()), (Bytes{1, 2, 3}));
}

TEST(PictureFile, ParseRefusesWrongSignatureAndPadsShortHeader) {
    EXPECT_FALSE(parse_picture_file(signature_with(25, 1, 300)));
    // 115 bytes end halfway through the width at offset 114; the absent byte reads as zero, giving
    // 0x0040.
    Bytes shortfile = signature_with(99, 0, 30 + 85);
    shortfile[30 + 84] = 0x40;   // the low byte of the width, the high byte missing
    const auto parsed = parse_picture_file(shortfile);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(header_width(parsed->header), 0x40);
    EXPECT_TRUE(parsed->data.empty());
}

TEST(PictureFile, PlaneBytesDropsWidthRemainder) {
    EXPECT_EQ(plane_bytes(640, 400), 32000u);
    // 15 / 8 is 1 whole byte, times 2 lines.
    EXPECT_EQ(plane_bytes(15, 2), 2u);
}

}  // namespace
}  // namespace picture
