/*
 * Checks loading, saving and creating TGA images, with files that the tests build byte by byte.
 * Load turns the rows so that pixels in memory run from the top down, and Save writes them that
 * way with the matching descriptor bit. The result codes keep three cases apart: a file that
 * cannot be opened, a file too short to use, and an unsupported format, whose header stays
 * readable without pixels. Save needs a header and enough pixels for it, and a failed save must
 * leave an existing file as it was.
 */
#include "foundation/TgaImage.h"

#include "testing/FileSizeLimit.h"
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Two rows of two 24-bit pixels, bottom row first as stored bottom up.
const std::string kBottomRow = "\x01\x02\x03\x04\x05\x06";
const std::string kTopRow = "\x11\x12\x13\x14\x15\x16";

// Writes test files and reads back an image's pixels as a string, so that whole blocks compare
// with one check.
class TgaImageTest : public ::testing::Test {
protected:
    static void Write(const char* name, const TgaFixture& fixture) { WriteFileBytes(name, MakeTgaFile(fixture)); }

    static std::string Pixels(TgaImage& image)
    {
        TgaImageInfo info;
        // An unsupported image has a header but no pixels, so the pointer is tested as well as the
        // result code.
        if (image.GetInfo(info) != kTgaOk || !info.pixels)
            return "<none>";
        // Starting with size_t keeps the product from being computed in int. The depth is in bits:
        // 2 * 2 * (24 / 8) = 12 bytes.
        std::size_t size = std::size_t{info.width} * info.height * (info.pixelDepth / 8);
        return {reinterpret_cast<const char*>(info.pixels), size};
    }

    TempDir dir;
};

TEST_F(TgaImageTest, BottomUpImageIsTurnedOnceAndSavedTopDown)
{
    // Descriptor 0 means that the bottom row is stored first, so Load has to swap the rows.
    Write("in.tga", {.width = 2, .height = 2, .descriptor = 0, .pixels = kBottomRow + kTopRow});
    TgaImage image;
    ASSERT_EQ(image.Load("in.tga"), kTgaOk);
    EXPECT_EQ(Pixels(image), kTopRow + kBottomRow);
    ASSERT_EQ(image.Save("out.tga"), kTgaOk);
    // Bit 0x20 marks the rows as top down. Without it in the saved file, the second Load would
    // turn the image back.
    std::string expected = MakeTgaFile({.width = 2, .height = 2, .descriptor = 0x20, .pixels = kTopRow + kBottomRow});
    EXPECT_EQ(ReadFileBytes("out.tga"), expected);
    TgaImage again;
    ASSERT_EQ(again.Load("out.tga"), kTgaOk);
    EXPECT_EQ(Pixels(again), kTopRow + kBottomRow);
}

TEST_F(TgaImageTest, TopDownImagesLoadUnchanged)
{
    struct Case {
        std::uint8_t type, depth, descriptor;
        std::uint16_t width, height;
        std::uint8_t alphaBits;
    };
    // The low four bits of the descriptor give the alpha bits: 0x28 has 8 and 0x21 has 1. Three
    // 24-bit pixels make a row of 9 bytes, which shows that rows are not padded.
    const Case cases[] = {
        {2, 24, 0x20, 2, 2, 0},
        {2, 32, 0x28, 1, 3, 8},
        {3, 8, 0x20, 4, 3, 0},
        {2, 16, 0x21, 3, 2, 1},
        {2, 24, 0x20, 3, 1, 0}, // odd widths and a single row
    };
    for (const Case& c : cases) {
        std::string pixels;
        // The bytes differ from one another, so a swapped row or channel would show.
        for (int i = 0; i < c.width * c.height * c.depth / 8; ++i)
            pixels += static_cast<char>(i * 7 + 1);
        Write("in.tga", {.imageType = c.type, .width = c.width, .height = c.height, .pixelDepth = c.depth,
                         .descriptor = c.descriptor, .pixels = pixels});
        TgaImage image;
        ASSERT_EQ(image.Load("in.tga"), kTgaOk) << int(c.depth);
        TgaImageInfo info;
        ASSERT_EQ(image.GetInfo(info), kTgaOk);
        EXPECT_EQ(info.imageType, c.type);
        EXPECT_EQ(info.alphaBits, c.alphaBits);
        EXPECT_EQ(info.pixelDepth, c.depth);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(Pixels(image), pixels) << int(c.depth);
    }
}

TEST_F(TgaImageTest, ImageIdIsSkippedAndNotSaved)
{
    Write("in.tga", {.width = 2, .height = 2, .descriptor = 0x20, .imageId = "ident", .pixels = kTopRow + kBottomRow});
    // Checks the test file itself: 18 header bytes and the 5 of "ident" put the pixels at 23.
    ASSERT_EQ(ReadFileBytes("in.tga").substr(23), kTopRow + kBottomRow);
    TgaImage image;
    ASSERT_EQ(image.Load("in.tga"), kTgaOk);
    EXPECT_EQ(Pixels(image), kTopRow + kBottomRow);
    ASSERT_EQ(image.Save("out.tga"), kTgaOk);
    std::string saved = ReadFileBytes("out.tga");
    EXPECT_EQ(saved[0], 0) << "id length";
    EXPECT_EQ(saved.substr(18), kTopRow + kBottomRow);
}

TEST_F(TgaImageTest, UnsupportedImagesKeepTheirHeaderWithoutPixels)
{
    struct Case {
        const char* what;
        TgaFixture fixture;
    };
    const Case cases[] = {
        {"run-length coded", {.imageType = 10, .width = 2, .height = 2}},
        {"colour mapped type", {.imageType = 1, .width = 2, .height = 2, .pixelDepth = 8}},
        {"colour map present", {.colorMapType = 1, .width = 2, .height = 2}},
        {"15-bit depth", {.width = 2, .height = 2, .pixelDepth = 15}},
        {"zero depth", {.width = 2, .height = 2, .pixelDepth = 0}},
    };
    for (const Case& c : cases) {
        TgaFixture fixture = c.fixture;
        fixture.pixels = std::string(16, 'p');
        Write("in.tga", fixture);
        TgaImage image;
        Write("good.tga", {.width = 1, .height = 1, .pixels = "abc"});
        // A good image goes in first, so the checks below prove that the failed Load dropped its
        // pixels and took the new header: the width is 2, not 1.
        ASSERT_EQ(image.Load("good.tga"), kTgaOk);
        EXPECT_EQ(image.Load("in.tga"), kTgaUnsupported) << c.what;
        TgaImageInfo info;
        ASSERT_EQ(image.GetInfo(info), kTgaOk) << c.what;
        EXPECT_EQ(info.pixels, nullptr) << c.what;
        EXPECT_EQ(info.width, 2) << c.what;
        EXPECT_EQ(info.imageType, fixture.imageType) << c.what;
        EXPECT_EQ(image.Save("out.tga"), kTgaNoImage) << c.what;
    }
}

TEST_F(TgaImageTest, TruncatedFilesLoadNothing)
{
    std::string full = MakeTgaFile({.width = 2, .height = 2, .imageId = "id", .pixels = kBottomRow + kTopRow});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The full file has 18 + 2 + 12 = 32 bytes, and the cuts fall in the header, the id and the
    // pixels. The last case claims 65535 * 65535 * 4 bytes, about 17 GB, which is more than 32
    // bits can count, and has to fail like the others.
    const Case cases[] = {
        {"empty", ""},
        {"short header", full.substr(0, 10)},
        {"short image id", full.substr(0, 19)},
        {"short pixels", full.substr(0, full.size() - 1)},
        {"huge size claimed", MakeTgaFile({.width = 65535, .height = 65535, .pixelDepth = 32, .pixels = "x"})},
    };
    for (const Case& c : cases) {
        WriteFileBytes("in.tga", c.bytes);
        TgaImage image;
        EXPECT_EQ(image.Load("in.tga"), kTgaNoImage) << c.what;
        TgaImageInfo info;
        // Unlike an unsupported format, a truncated file leaves no header behind.
        EXPECT_EQ(image.GetInfo(info), kTgaNoImage) << c.what;
        EXPECT_EQ(image.Save("out.tga"), kTgaNoImage) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists("out.tga"));
}

TEST_F(TgaImageTest, ReadInfoReadsOnlyTheHeader)
{
    // No pixels are given, though 7 * 5 * 4 = 140 bytes would belong to this size. Load would
    // refuse such a file, but ReadInfo accepts it.
    Write("in.tga", {.width = 7, .height = 5, .pixelDepth = 32, .descriptor = 0x08});
    TgaImageInfo info;
    ASSERT_EQ(TgaImage::ReadInfo("in.tga", info), kTgaOk);
    EXPECT_EQ(info.imageType, 2);
    EXPECT_EQ(info.alphaBits, 8);
    EXPECT_EQ(info.pixels, nullptr);
    EXPECT_EQ(info.pixelDepth, 32);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(TgaImage::ReadInfo("missing.tga", info), kTgaCannotOpen);
    WriteFileBytes("short.tga", "\0\0\2");
    EXPECT_EQ(TgaImage::ReadInfo("short.tga", info), kTgaNoImage);
}

TEST_F(TgaImageTest, FreshImageHasNothing)
{
    TgaImage image;
    TgaImageInfo info;
    EXPECT_EQ(image.GetInfo(info), kTgaNoImage);
    EXPECT_EQ(image.Save("out.tga"), kTgaNoImage);
    EXPECT_EQ(image.Load("missing.tga"), kTgaCannotOpen);
    EXPECT_FALSE(std::filesystem::exists("out.tga"));
}

// Builds the header for a true-colour image stored top down with 8 alpha bits, whatever the depth.
TgaHeader Header(std::uint16_t width, std::uint16_t height, std::uint8_t depth)
{
    TgaHeader header;
    header.imageType = kTgaTrueColor;
    header.width = width;
    header.height = height;
    header.pixelDepth = depth;
    header.descriptor = kTgaTopToBottom | 8;
    return header;
}

TEST_F(TgaImageTest, CreatedImageRoundTrips)
{
    TgaImage image;
    image.Create(Header(3, 2, 32));
    // Create alone gives 3 * 2 * 4 = 24 zero bytes, so the image has pixels before SetPixels is
    // called.
    EXPECT_EQ(Pixels(image), std::string(24, '\0'));
    std::vector<std::uint8_t> block(24);
    // The largest value is 23 * 11 = 253, so no byte wraps and no two are equal.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 11);
    image.SetPixels(block);
    ASSERT_EQ(image.Save("out.tga"), kTgaOk);
    TgaImage loaded;
    ASSERT_EQ(loaded.Load("out.tga"), kTgaOk);
    EXPECT_EQ(Pixels(loaded), std::string(block.begin(), block.end()));
    TgaImageInfo info;
    ASSERT_EQ(loaded.GetInfo(info), kTgaOk);
    EXPECT_EQ(info.alphaBits, 8);

    image.FreePixels();
    ASSERT_EQ(image.GetInfo(info), kTgaOk) << "the header stays";
    EXPECT_EQ(info.pixels, nullptr);
    EXPECT_EQ(image.Save("out.tga"), kTgaNoImage);
    // One byte short of the 24 that the header needs. SetPixels reports nothing; the mismatch
    // shows up in Save.
    image.SetPixels(std::vector<std::uint8_t>(23));
    EXPECT_EQ(image.Save("out.tga"), kTgaNoImage) << "a block smaller than the header says";
    // The file from the first Save still has its full size, so the refused saves did not touch it.
    EXPECT_EQ(ReadFileBytes("out.tga").size(), 18u + 24u);
}

TEST_F(TgaImageTest, FailedSaveLeavesOldFile)
{
    TgaImage image;
    image.Create(Header(16, 16, 32));
    WriteFileBytes("old.tga", "old");
    EXPECT_EQ(image.Save("no folder\\out.tga"), kTgaCannotCreate);

    // A read-only file must be refused. The permissions are given back afterwards, so the next
    // failure can come from the size limit alone.
    std::filesystem::permissions("old.tga", std::filesystem::perms::owner_read);
    EXPECT_EQ(image.Save("old.tga"), kTgaCannotCreate);
    std::filesystem::permissions("old.tga", std::filesystem::perms::owner_all);

    // A short write: the file size limit stops the data half-way.
    int result;
    {
        // The image needs 18 + 16 * 16 * 4 = 1042 bytes, so writing fails after it has begun. The
        // inner block ends the limit before the results are checked.
        FileSizeLimit limit(512);
        result = image.Save("old.tga");
    }
    EXPECT_EQ(result, kTgaCannotCreate);
    // The old content has to survive a write that broke off, so the target must not be emptied
    // before the new data is complete.
    EXPECT_EQ(ReadFileBytes("old.tga"), "old");
}

} // namespace
