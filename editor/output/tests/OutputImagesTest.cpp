/*
 * Checks the pixel helpers and the thumbnail steps on small pictures built in memory, with
 * expected values worked out by hand. No test touches a file: results are read back through
 * GetPixel24 or straight from the pixel bytes. Several tests count on a newly created image being
 * black.
 */
#include "editor/output/OutputImages.h"
#include "editor/output/PixelAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Returns the colour by value, so that a whole pixel can be compared in one EXPECT_EQ.
Rgb Read(int x, int y, const TgaImageInfo& info)
{
    Rgb c{};
    GetPixel24(c.data(), x, y, info);
    return c;
}

// A 64 x 64 true-colour image with its info.
struct Thumbnail {
    Thumbnail()
    {
        CreateOutputImage(image, kThumbnailSize, kThumbnailSize, 24);
        image.GetInfo(info);
    }
    // The info points into this image's pixels, so both are kept together and live equally long.
    TgaImage image;
    TgaImageInfo info;
};

// Three bytes a pixel without row padding, the layout ScaleDownThumbnail reads.
std::vector<std::uint8_t> Uniform(int width, int height, std::uint8_t value)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, value);
}

} // namespace

TEST(PixelAccess, ColoursAreStoredBlueGreenRedAndOutsideReadsBlack)
{
    // Both depths run through the same checks, as only the step between pixels differs.
    for (int depth : {24, 32}) {
        TgaImage image;
        CreateOutputImage(image, 3, 2, depth);
        TgaImageInfo info;
        image.GetInfo(info);
        const std::uint8_t colour[3] = {10, 20, 30};
        PutPixel24(colour, 2, 1, info);
        // Pixel (2, 1) of a 3-wide image has index 5, which is byte 15 at 24 bits and byte 20 at
        // 32 bits.
        const std::size_t at = (1 * 3 + 2) * static_cast<std::size_t>(depth / 8);
        EXPECT_EQ(info.pixels[at], 30) << depth;
        EXPECT_EQ(info.pixels[at + 1], 20) << depth;
        EXPECT_EQ(info.pixels[at + 2], 10) << depth;
        EXPECT_EQ(Read(2, 1, info), (Rgb{10, 20, 30})) << depth;
        // One point just beyond each of the four sides.
        for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
            info.pixels[0] = 99; // a wrong offset would read something
            EXPECT_EQ(Read(x, y, info), (Rgb{0, 0, 0})) << x << "," << y;
        }
    }
}

TEST(OutputImages, HeadersAreTopDownGreyForEightBits)
{
    struct Case {
        int depth;
        std::uint8_t type;
    };
    // Width and height differ below, so exchanging them would fail the test.
    for (Case c : {Case{8, kTgaGrayScale}, Case{24, kTgaTrueColor}, Case{32, kTgaTrueColor}}) {
        TgaImage image;
        CreateOutputImage(image, 256, 128, c.depth);
        TgaImageInfo info;
        ASSERT_EQ(image.GetInfo(info), kTgaOk);
        EXPECT_EQ(info.imageType, c.type);
        EXPECT_EQ(info.pixelDepth, c.depth);
        EXPECT_EQ(info.width, 256);
        EXPECT_EQ(info.height, 128);
    }
}

// Missing neighbours count as black, so a uniform picture brightens at the
// border by 1.5 and in the corners by 2.
TEST(OutputImages, SharpeningAUniformPicture)
{
    struct Case {
        std::uint8_t value, inside, edge, corner;
    };
    // 222 is 0xDE, the grey that GenerateThumbnail clears the view to. Its edge value, (1332 -
    // 666) / 2 = 333, is clamped, so the border of a real thumbnail turns white.
    for (Case c : {Case{100, 100, 150, 200}, Case{222, 222, 255, 255}, Case{0, 0, 0, 0}}) {
        Thumbnail scaled, sharpened;
        const std::vector<std::uint8_t> picture = Uniform(128, 128, c.value);
        ScaleDownThumbnail(picture.data(), 128, 128, scaled.info);
        SharpenThumbnail(scaled.info, sharpened.info);
        // The four reads take an inner pixel, the left edge, the bottom edge and the top right
        // corner. The first three each look at another channel.
        EXPECT_EQ(Read(10, 20, sharpened.info)[0], c.inside) << int(c.value);
        EXPECT_EQ(Read(0, 20, sharpened.info)[1], c.edge) << int(c.value);
        EXPECT_EQ(Read(20, 63, sharpened.info)[2], c.edge) << int(c.value);
        EXPECT_EQ(Read(63, 0, sharpened.info), (Rgb{c.corner, c.corner, c.corner})) << int(c.value);
    }
}

TEST(OutputImages, SharpeningWeighsTheNeighbours)
{
    // Apart from the five pixels set below, the source has to be black for the sums to hold.
    Thumbnail source, target;
    // centre 50 with neighbours 10, 20, 30, 40: (300 - 100) / 2 = 100; a dark
    // centre among bright ones goes below 0 and stays 0
    const std::uint8_t centre[3] = {50, 50, 50}, up[3] = {10, 10, 10}, down[3] = {20, 20, 20},
                       left[3] = {30, 30, 30}, right[3] = {40, 40, 40};
    PutPixel24(centre, 5, 5, source.info);
    PutPixel24(up, 5, 4, source.info);
    PutPixel24(down, 5, 6, source.info);
    PutPixel24(left, 4, 5, source.info);
    PutPixel24(right, 6, 5, source.info);
    SharpenThumbnail(source.info, target.info);
    EXPECT_EQ(Read(5, 5, target.info)[0], 100);
    // The pixel above the centre has the centre as its only bright neighbour, which gives 5.
    EXPECT_EQ(Read(5, 4, target.info)[0], (6 * 10 - 50) / 2);
    EXPECT_EQ(Read(5, 3, target.info)[0], 0); // 0 - 10, clamped
}

TEST(OutputImages, BoxFilterAveragesItsBlock)
{
    // 128 x 128: output (i, j) averages the 2 x 2 block at (2i, 2j), the fraction dropped
    std::vector<std::uint8_t> picture = Uniform(128, 128, 0);
    // Green stays 0 and the blue and red values lie far apart, so mixed-up channels would show.
    auto set = [&](int x, int y, std::uint8_t blue, std::uint8_t red) {
        std::uint8_t* p = picture.data() + (static_cast<std::size_t>(y) * 128 + x) * 3;
        p[0] = blue;
        p[2] = red;
    };
    set(6, 8, 1, 200);
    set(7, 8, 2, 201);
    set(6, 9, 3, 202);
    set(7, 9, 5, 203);
    Thumbnail scaled;
    ScaleDownThumbnail(picture.data(), 128, 128, scaled.info);
    // The block starts at (6, 8). Column and row differ, so swapped axes would miss it.
    EXPECT_EQ(Read(3, 4, scaled.info), (Rgb{201, 0, 2})); // 806 / 4 and 11 / 4
    // The next block to the right starts at x = 8 and must take nothing from this one.
    EXPECT_EQ(Read(4, 4, scaled.info), (Rgb{0, 0, 0}));
}

TEST(OutputImages, SmallAndEmptyPicturesDoNotDivideByZero)
{
    // under 64 pixels an output pixel takes the one source pixel it lies in
    std::vector<std::uint8_t> picture = Uniform(40, 40, 0);
    // The green byte of the last pixel, (39, 39); the line after sets the green byte of the first.
    picture[(39 * 40 + 39) * 3 + 1] = 90;
    picture[1] = 70;
    Thumbnail scaled;
    ScaleDownThumbnail(picture.data(), 40, 40, scaled.info);
    // The span is [39, 40), so the last source pixel is reached but not passed.
    EXPECT_EQ(Read(63, 63, scaled.info), (Rgb{0, 90, 0})); // 63 x 0.625 = 39.375
    EXPECT_EQ(Read(62, 62, scaled.info), (Rgb{0, 0, 0}));  // 38.75: pixel 38
    EXPECT_EQ(Read(0, 0, scaled.info), (Rgb{0, 70, 0}));   // the empty box [0, 0) lies in pixel 0
    EXPECT_EQ(Read(2, 0, scaled.info), (Rgb{0, 0, 0}));    // [1, 1): pixel 1
    // an empty picture leaves the thumbnail as it was
    Thumbnail untouched;
    // The null picture shows that the size check returns before a pixel is read; one zero
    // dimension is enough.
    ScaleDownThumbnail(nullptr, 0, 40, untouched.info);
    ScaleDownThumbnail(nullptr, 40, 0, untouched.info);
    EXPECT_EQ(Read(0, 0, untouched.info), (Rgb{0, 0, 0}));
}

TEST(OutputImages, ThumbnailNameBesideTheMesh)
{
    struct Case {
        const char* mesh;
        const char* brush;
        const char* path;
    };
    // "a.m" has fewer than four characters to drop and the last mesh name is empty, so only the
    // brush text and the extension remain of those two.
    for (Case c : {Case{"D:\\game\\crate.msh", "", "D:\\game\\crate.tga"},
                   Case{"D:\\game\\crate.msh", "_t", "D:\\game\\crate_t.tga"}, Case{"a.m", "", ".tga"},
                   Case{"", "_t", "_t.tga"}})
        EXPECT_EQ(ThumbnailPath(c.mesh, c.brush), c.path) << c.mesh;
}
