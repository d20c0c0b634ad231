/*
 * Checks ReadClipboardDib with blocks built from DibFixture specs. One table lists layouts with
 * the pixels they must decode to; the other starts from a good block and changes one property at a
 * time, so that each refusal can be traced to that property. The good block itself is shown to be
 * accepted at the end.
 */
#include "editor/clipboard/ClipboardDib.h"
#include "testing/DibFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Covers both header sizes, the six accepted bit counts and both row orders.
TEST(ClipboardDibTest, ReadsEachLayoutIntoTopDownScreenPixels)
{
    struct Case {
        const char* name;
        DibFixture spec;
        int colourCount;
        std::vector<std::uint32_t> pixels;
    };
    // Bits are written as they lie in the block, expected pixels as they appear on screen. In the
    // first case the bytes 1 to 6 are the bottom row, so they come out last, as 0x030201 and
    // 0x060504. The 1-bit case is 9 pixels wide to reach a second byte: 0xA0 sets pixels 0 and 2,
    // 0x80 sets pixel 8.
    const std::vector<Case> cases = {
        {"24-bit rows from the bottom, padded to 4 bytes",
         {40, 2, 2, 24, 0, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
         0,
         {0x090807, 0x0C0B0A, 0x030201, 0x060504}},
        {"32-bit top-down, the fourth byte dropped",
         {40, 1, -2, 32, 0, 0, {}, {1, 2, 3, 0xFF, 4, 5, 6, 0xEE}},
         0,
         {0x030201, 0x060504}},
        {"8-bit, used colours 0 means the full table",
         {40, 3, 1, 8, 0, 0, DibGreyTable(256), {0, 7, 255, 0}},
         256,
         {0, 0x070707, 0xFFFFFF}},
        {"8-bit with 16 used colours; an index past them is black",
         {40, 3, 1, 8, 0, 16, DibGreyTable(16), {15, 1, 200, 0}},
         16,
         {0x0F0F0F, 0x010101, 0}},
        {"4-bit, high nibble first",
         {40, 3, 1, 4, 0, 0, DibGreyTable(16), {0x12, 0x30, 0, 0}},
         16,
         {0x010101, 0x020202, 0x030303}},
        {"1-bit, high bit first",
         {40, 9, 1, 1, 0, 0, {0x000000, 0xFFFFFF}, {0xA0, 0x80, 0, 0}},
         2,
         {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0xFFFFFF}},
        {"16-bit 5-5-5",
         {40, 2, 1, 16, 0, 0, {}, {0x00, 0x7C, 0x1F, 0x00}},
         0,
         {0xFF0000, 0x0000FF}},
        {"12-byte header with 3-byte colour entries",
         {12, 2, 1, 1, 0, 0, {0x112233, 0x445566}, {0x40, 0, 0, 0}},
         2,
         {0x112233, 0x445566}},
        {"24-bit with a colour table still has one",
         {40, 1, 1, 24, 0, 2, {0x10, 0x20}, {9, 8, 7, 0}},
         2,
         {0x070809}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> block = c.spec.Bytes();
        const std::optional<ClipboardPicture> picture = ReadClipboardDib(block);
        // Has to stop the test, because the lines below dereference the picture.
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->width, c.spec.width) << c.name;
        // A negative height marks the row order in the block; the picture reports the plain number
        // of rows.
        EXPECT_EQ(picture->height, c.spec.height < 0 ? -c.spec.height : c.spec.height) << c.name;
        EXPECT_EQ(picture->bitCount, c.spec.bitCount) << c.name;
        EXPECT_EQ(picture->colourCount, c.colourCount) << c.name;
        EXPECT_EQ(picture->HasColourTable(), c.colourCount != 0) << c.name;
        EXPECT_EQ(picture->pixels, c.pixels) << c.name;
    }
}

TEST(ClipboardDibTest, RefusesBlocksThatDoNotHoldWhatTheHeaderSays)
{
    // 2 pixels of 24 bits take 8 bytes with padding, so 2 rows fill the 16 bytes exactly and one
    // byte less is too few.
    const DibFixture good{40, 2, 2, 24, 0, 0, {}, std::vector<std::uint8_t>(16, 0x55)};
    struct Case {
        const char* name;
        DibFixture spec;
        int cut; // bytes taken off the end
    };
    // Changes a copy, so one case does not affect the next.
    auto with = [&](auto change) {
        DibFixture spec = good;
        change(spec);
        return spec;
    };
    // The huge sizes guard the arithmetic as well as the limits: 0x40000000 entries of 4 bytes are
    // 2 to the power 32, which would wrap to 0 in 32 bits and look like an empty table.
    const std::vector<Case> cases = {
        {"one byte of the last row missing", good, 1},
        {"colour masks", with([](DibFixture& s) { s.compression = 3; }), 0},
        {"run-length compression", with([](DibFixture& s) { s.compression = 1; }), 0},
        {"a newer 108-byte header", with([](DibFixture& s) { s.headerSize = 108; }), 0},
        {"a header size that is no header", with([](DibFixture& s) { s.headerSize = 20; }), 0},
        {"bit count 2", with([](DibFixture& s) { s.bitCount = 2; }), 0},
        {"bit count 0", with([](DibFixture& s) { s.bitCount = 0; }), 0},
        {"width 0", with([](DibFixture& s) { s.width = 0; }), 0},
        {"negative width", with([](DibFixture& s) { s.width = -2; }), 0},
        {"height 0", with([](DibFixture& s) { s.height = 0; }), 0},
        {"huge width", with([](DibFixture& s) { s.width = 0x7FFFFFFF; }), 0},
        {"huge top-down height", with([](DibFixture& s) { s.height = -0x7FFFFFFF; }), 0},
        {"more used colours than 8 bits index",
         with([](DibFixture& s) {
             // The table really has 257 entries and the two 4-byte rows are there, so the count is
             // the one thing left to refuse.
             s.bitCount = 8;
             s.colourUsed = 257;
             s.table = DibGreyTable(257);
             s.bits.assign(8, 0);
         }),
         0},
        {"colour table past the block",
         with([](DibFixture& s) { s.colourUsed = 0x40000000; }),
         0},
        {"12-byte header, 256 entries but the table is cut",
         with([](DibFixture& s) {
             s.headerSize = 12;
             s.bitCount = 8;
             s.table = DibGreyTable(255);
             // The table needs 256 * 3 = 768 bytes and 255 entries give 765. Left in place, the 16
             // pixel bytes would fill the gap and still leave 13 for the 8 that the rows need, so
             // the block would be accepted.
             s.bits.clear();
         }),
         0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> block = c.spec.Bytes();
        block.resize(block.size() - static_cast<std::size_t>(c.cut));
        EXPECT_FALSE(ReadClipboardDib(block)) << c.name;
    }
    const std::vector<std::uint8_t> full = good.Bytes();
    // 0 and 3 bytes cannot hold the header size field; at 11 and 39 the field says 40, but the
    // header is cut short.
    for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{11}, std::size_t{39}})
        EXPECT_FALSE(ReadClipboardDib(std::span(full).first(size))) << size << " bytes";
    EXPECT_TRUE(ReadClipboardDib(full));
}
