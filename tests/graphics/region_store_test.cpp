// Saving rectangles of text and graphics into the store page and putting them back.
#include <vector>

#include "fixture.h"
#include "screen/region_store.h"

namespace game::testing {
namespace {

// Each test starts in 8 colours with an empty store and a patterned screen. The usual course is to
// save a rectangle, keep a copy from screen(), spoil the display with scribble() or
// paint_planes(), restore, and compare with the copy.
class RegionStoreTest : public GraphicsFixture {
protected:
    RegionStoreTest() {
        graphics_color(0, 0, 7, 0);  // the game's start: 8 colours, three planes
        // Must follow the choice of colours, because the kind of store and the number of planes
        // saved depend on it. Tests that change the mode call it again.
        region_store_init(0, 0);
        // Every cell and plane byte its own value, so a misplaced copy shows.
        for (int cell = 0; cell < 80 * 25; ++cell) {
            m().write16(pc98::FarPtr{static_cast<uint16_t>(2 * cell), pc98::kTextCodeSegment}, static_cast<uint16_t>(0x3000 + cell));
            m().write8(pc98::FarPtr{static_cast<uint16_t>(2 * cell), pc98::kTextAttrSegment}, static_cast<uint8_t>(cell * 7));
        }
        paint_planes(0);
    }
    void paint_planes(int salt) {
        // Covers the 32,000 visible bytes of a plane, 80 x 400. The salt shifts each byte by the
        // same amount, so 5 or 99 makes all of them differ from the picture painted with 0.
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 32000; ++i) byte(0, p, i) = static_cast<uint8_t>(i * 13 + p * 71 + salt);
    }
    // Flat copy of what is visible: 16,384 bytes of text memory, codes first and attributes from
    // 8,192, then 32,000 bytes for each of the four planes. The tests compute their offsets from
    // this layout.
    std::vector<uint8_t> screen() {
        std::vector<uint8_t> v(m().text_memory().begin(), m().text_memory().end());
        for (int p = 0; p < 4; ++p) v.insert(v.end(), m().plane(0, p).begin(), m().plane(0, p).begin() + 32000);
        return v;
    }
    void scribble() {
        std::fill(m().text_memory().begin(), m().text_memory().end(), uint8_t{0x20});
        paint_planes(99);
    }
};

TEST_F(RegionStoreTest, TwentyRecordsThenNoMore) {
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(save_region(3, 0, 0, 1, 0), i);
    // Here 0 means refused, which is why record numbers start at 1.
    EXPECT_EQ(save_region(3, 0, 0, 1, 0), 0);
    EXPECT_EQ(restore_region(7, 1), 0);
    EXPECT_EQ(save_region(3, 0, 0, 1, 0), 7);  // the freed number comes back
    EXPECT_EQ(m().state().graphics.access_page, 0);
}

TEST_F(RegionStoreTest, TextAndPlaneByteCountsOfACellSave) {
    EXPECT_EQ(save_region(3, 10, 5, 20, 8), 1);
    // The rectangle is 11 by 4 cells. Text takes 3 bytes a cell, two for the code and one for the
    // attribute, so 132 bytes. Graphics take 3 planes x 11 columns x 64 lines = 2,112.
    EXPECT_EQ(store_pointer, kStoreRegion1 + 3 * 11 * 4 + 3 * 11 * 64);
    const RegionEntry& e = region_table[0];
    EXPECT_EQ(e.line1, 80);
    EXPECT_EQ(e.line2, 143);
    // The first text bytes in the store page: row 5's codes, then its attributes.
    m().out(0xA6, 1);
    const uint16_t first = m().read16(pc98::FarPtr{0, 0xA800});
    // A row's eleven codes take 22 bytes, so its first attribute is at offset 22.
    const uint8_t attr = m().read8(pc98::FarPtr{22, 0xA800});
    m().out(0xA6, 0);
    EXPECT_EQ(first, 0x3000 + 5 * 80 + 10);
    EXPECT_EQ(attr, static_cast<uint8_t>((5 * 80 + 10) * 7));

    graphics_color(0, 0, 7, 2);
    region_store_init(0, 0);
    EXPECT_EQ(store_kind, 1);
    EXPECT_EQ(save_region(3, 10, 5, 20, 8), 1);
    // The fourth plane adds another 11 x 64 = 704 bytes, while the text part stays the same.
    EXPECT_EQ(store_pointer, kStoreRegion1 + 3 * 11 * 4 + 4 * 11 * 64);
}

TEST_F(RegionStoreTest, PixelRectangleSavesByteColumns) {
    EXPECT_EQ(save_region(6, 13, 100, 30, 109), 1);
    // Pixels 13 to 30 are widened to whole bytes: 13 / 8 = 1 and 30 / 8 = 3. That is 3 columns x
    // 10 lines x 3 planes = 90 bytes, with no text.
    EXPECT_EQ(region_table[0].x1, 1);
    EXPECT_EQ(region_table[0].x2, 3);
    EXPECT_EQ(store_pointer, kStoreRegion1 + 3 * 3 * 10);
    const auto before = screen();
    paint_planes(5);
    const auto scribbled = screen();
    EXPECT_EQ(restore_region(1, 0), 0);
    const auto now = screen();
    for (int p = 0; p < 3; ++p)
        for (int line = 99; line <= 110; ++line)
            for (int col = 0; col <= 4; ++col) {
                const size_t at = size_t(16384 + p * 32000 + line * 80 + col);
                // The loops go one line and one column beyond the saved area on each side, where
                // the later scribble must remain.
                const bool saved = col >= 1 && col <= 3 && line >= 100 && line <= 109;
                EXPECT_EQ(now[at], saved ? before[at] : scribbled[at]) << p << " " << line << " " << col;
            }
}

TEST_F(RegionStoreTest, ReleaseInTheMiddleMovesTheLaterRecordDown) {
    const int16_t a = save_region(3, 0, 0, 9, 1);
    // The end of A is the start of B, and C has to move to this address when B is released.
    const uint32_t b_start = store_pointer;
    const int16_t b = save_region(3, 20, 3, 39, 10);
    const int16_t c = save_region(3, 50, 12, 70, 20);
    const uint32_t c_size = store_pointer - region_table[size_t(c - 1)].address;
    const auto covered = screen();

    scribble();
    EXPECT_EQ(restore_region(b, 1), 0);
    EXPECT_EQ(region_table[size_t(b - 1)].flags, 0);
    EXPECT_EQ(region_table[size_t(c - 1)].address, b_start);
    EXPECT_EQ(store_pointer, b_start + c_size);
    // Closing the gap must not renumber the records, since callers hold the numbers.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(region_table[size_t(i)].number, i + 1);

    // Spoils the screen again, so what is found below can only come from restoring C and A.
    scribble();
    EXPECT_EQ(restore_region(c, 1), 0);
    EXPECT_EQ(restore_region(a, 1), 0);
    // With all three released, the pointer is back at the start, so the move left no gap.
    EXPECT_EQ(store_pointer, kStoreRegion1);
    // Cells and lines under A and C are back; B's were scribbled over.
    const auto now = screen();
    const auto cell_at = [](int x, int y) { return size_t((x + 80 * y) * 2); };
    // Checks C's rectangle, whose bytes were moved inside the store, so a wrong move would show as
    // wrong text or pixels.
    for (int y = 12; y <= 20; ++y)
        for (int x = 50; x <= 70; ++x) {
            EXPECT_EQ(now[cell_at(x, y)], covered[cell_at(x, y)]);
            EXPECT_EQ(now[8192 + cell_at(x, y)], covered[8192 + cell_at(x, y)]);
        }
    for (int p = 0; p < 3; ++p)
        for (int line = 12 * 16; line < 21 * 16; ++line)
            for (int col = 50; col <= 70; ++col) {
                const size_t at = 16384 + size_t(p * 32000 + line * 80 + col);
                ASSERT_EQ(now[at], covered[at]) << p << " " << line << " " << col;
            }
    EXPECT_NE(now[cell_at(25, 5)], covered[cell_at(25, 5)]);
}

TEST_F(RegionStoreTest, RestoreWithoutRedrawOrReleaseChangesNothing) {
    const int16_t h = save_region(3, 0, 0, 39, 12);
    scribble();
    const auto before = screen();
    const uint32_t pointer = store_pointer;
    // With 2 the record is neither drawn nor freed; the tests above use 0 to draw and keep it and
    // 1 to draw and free it.
    EXPECT_EQ(restore_region(h, 2), 0);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(store_pointer, pointer);
    EXPECT_EQ(region_table[size_t(h - 1)].flags, 3);
    // Numbers outside 1 to 20 give 1, and so does record 2, which is in range but not in use.
    EXPECT_EQ(restore_region(0, 1), 1);
    EXPECT_EQ(restore_region(21, 1), 1);
    EXPECT_EQ(restore_region(2, 1), 1);
}

TEST_F(RegionStoreTest, FullStoreRefusesAndKeepsThePointer) {
    EXPECT_EQ(save_region(6, 0, 0, 639, 399), 1);  // 96,000 of the 98,304 bytes
    const uint32_t pointer = store_pointer;
    // 21 lines x 80 bytes x 3 planes = 5,040 bytes, more than the 2,304 left. The refusal must
    // leave both the pointer and the next record untouched.
    EXPECT_EQ(save_region(6, 0, 0, 639, 20), 0);
    EXPECT_EQ(store_pointer, pointer);
    EXPECT_EQ(region_table[1].flags, 0);
    EXPECT_EQ(save_region(6, 0, 0, 639, 0), 2);  // 240 bytes still fit
}

TEST_F(RegionStoreTest, SixteenColoursSpillIntoPlaneE) {
    graphics_color(0, 0, 7, 2);
    region_store_init(0, 0);
    const auto before = screen();
    EXPECT_EQ(save_region(6, 0, 0, 639, 399), 1);
    // Three planes use 96,000 of the first region's 98,304 bytes. The rest cannot take a plane of
    // 32,000, so the fourth starts at the beginning of the second region.
    EXPECT_EQ(store_pointer, kStoreRegion2 + 32000);  // the fourth plane went to E0000h
    scribble();
    // A pixel save holds no text, so the text is put back by hand to let the whole screen be
    // compared.
    std::copy(before.begin(), before.begin() + 16384, m().text_memory().begin());
    EXPECT_EQ(restore_region(1, 1), 0);
    EXPECT_EQ(screen(), before);
    // Releasing the record takes the pointer back across both regions, not just to the start of
    // the second.
    EXPECT_EQ(store_pointer, kStoreRegion1);
}

TEST_F(RegionStoreTest, ProbeInEightColourMode) {
    region_store_init(1, 1);
    EXPECT_EQ(store_kind, 2);
    // Page 0 becomes the store here, and page 1 is left selected for drawing.
    EXPECT_EQ(store_page, 0);
    EXPECT_EQ(m().state().graphics.access_page, 1);
    EXPECT_EQ(m().state().graphics.analog, 0);  // port 6Ah back at 00h
}

}  // namespace
}  // namespace game::testing
