/*
 * Paints the sample's pictures from formulas and stores them as TGA files. SampleImageList pairs a
 * path, size and depth with a pixel function; SaveImage calls that function for each position,
 * packs the colours into a buffer and hands it to TgaImage. The functions depend on x, y and
 * constants alone, so the pixels are the same in each run. Row 0 is the top of a picture.
 */
#include "tools/sample-game/SampleImages.h"

#include "foundation/TgaImage.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Alpha defaults to opaque, so the functions for 24-bit pictures can leave it out.
struct Rgba {
    std::uint8_t r, g, b, a = 255;
};

using PixelFunction = std::function<Rgba(int x, int y)>;

struct SampleImage {
    const char* path; // below the game folder
    int width;
    int height;
    int depth; // 24 or 32
    PixelFunction pixel;
};

std::uint8_t Clamp(double value)
{
    // Limits first, then rounds to the nearest value: -3 gives 0, 254.6 gives 255. Without the
    // limits the narrowing cast would wrap.
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

Rgba Gradient(int, int y) // blue-grey, darker towards the bottom
{
    // Runs from 0 at the top to 1 at y = 255, so it fits a picture 256 rows high: the colour goes
    // from (110, 125, 150) to (50, 65, 100).
    const double t = y / 255.0;
    return {Clamp(110 - 60 * t), Clamp(125 - 60 * t), Clamp(150 - 50 * t)};
}

Rgba Checker(int x, int y)
{
    // Cells are 8 pixels wide: (0, 0) gives 0 and is light, (8, 0) gives 1 and is dark, (8, 8)
    // gives 2 and is light again.
    const bool light = ((x / 8) + (y / 8)) % 2 == 0;
    return light ? Rgba{200, 200, 200} : Rgba{90, 90, 90};
}

Rgba Planks(int x, int y) // orange boards with dark seams and a grain
{
    if (y % 32 == 0 || x % 64 == 0)
        return {90, 45, 10};
    // The integer division y / 32 is intended: it is the board's row number, which shifts the
    // grain by 1.7 radians from one row of boards to the next.
    const double grain = 12 * std::sin(x * 0.35 + (y / 32) * 1.7);
    return {Clamp(225 + grain), Clamp(130 + grain), Clamp(40 + grain / 2)};
}

Rgba Panel(int x, int y) // grey metal with rivets in the corners
{
    // Folds each 32-pixel cell onto its nearer edge, so one test finds all four corners: x % 32 =
    // 28 becomes 3, and rivets cover 3 to 5 and 26 to 28.
    const int cx = x % 32 < 16 ? x % 32 : 31 - x % 32;
    const int cy = y % 32 < 16 ? y % 32 : 31 - y % 32;
    if (cx >= 3 && cx <= 5 && cy >= 3 && cy <= 5)
        return {60, 60, 70};
    return {Clamp(140 + (x % 7)), Clamp(145 + (y % 5)), 155};
}

Rgba Glow(int x, int y) // a soft cyan band, alpha its strength
{
    // 15.5 lies midway between rows 15 and 16 of a 32-row picture, which makes the band symmetric.
    // Row 15 gets an alpha of 239, row 0 rounds to 0.
    const double d = std::fabs(y - 15.5) / 16.0;
    const std::uint8_t a = Clamp(255 * (1 - d) * (1 - d));
    (void)x;
    return {40, 220, 255, a};
}

Rgba Skin(int x, int y)
{
    return {Clamp(205 + (x + y) % 9), Clamp(160 + (x % 5)), Clamp(130 + (y % 7))};
}

// As a normal map this is the vector straight out of the surface, so it adds no relief.
Rgba FlatBump(int, int) { return {128, 128, 255}; }
Rgba MidGloss(int, int) { return {128, 128, 128}; }
Rgba Reflection(int x, int y) { return {Clamp(60 + y * 3), Clamp(80 + y * 3), Clamp(120 + x)}; }

// A round sprite: colour fading outwards, alpha by distance from the centre.
PixelFunction Sprite(Rgba inner, Rgba outer, double radius, double dx)
{
    // Captures by value, because the function is called long after Sprite's parameters are gone.
    return [=](int x, int y) {
        // A dx of -1.5 puts the centre at x = 14, one of 1.5 at x = 17.
        const double fx = (x - 15.5 - dx) / radius, fy = (y - 15.5) / radius;
        // Held at 1 so that pixels beyond the radius get an alpha of 0 instead of growing opaque
        // again. Halfway out, k is 0.5 and alpha 64.
        const double d = std::fmin(1.0, std::sqrt(fx * fx + fy * fy));
        const double k = 1 - d;
        return Rgba{Clamp(inner.r * k + outer.r * d), Clamp(inner.g * k + outer.g * d),
                    Clamp(inner.b * k + outer.b * d), Clamp(255 * k * k)};
    };
}

std::vector<SampleImage> SampleImageList()
{
    // The four flame frames shrink from radius 15 to 12 while their centre moves three pixels to
    // the right.
    const Rgba yellow{255, 230, 120}, red{230, 60, 10}, grey{150, 150, 150}, dark{70, 70, 70};
    return {
        {"background.tga", 256, 256, 24, Gradient},
        {"tile.tga", 64, 64, 24, Checker},
        {"Textures\\crate\\crate.tga", 128, 128, 24, Planks},
        {"Textures\\metal\\panel.tga", 64, 64, 24, Panel},
        {"Textures\\metal\\glow.tga", 32, 32, 32, Glow},
        {"Textures\\character\\skin.tga", 64, 64, 24, Skin},
        {"Textures\\common\\default_bump.tga", 8, 8, 24, FlatBump},
        {"Textures\\common\\default_gloss.tga", 8, 8, 24, MidGloss},
        {"Textures\\common\\default_reflection.tga", 32, 32, 24, Reflection},
        {"Textures\\particles\\fire\\flame00.tga", 32, 32, 32, Sprite(yellow, red, 15.0, -1.5)},
        {"Textures\\particles\\fire\\flame01.tga", 32, 32, 32, Sprite(yellow, red, 14.0, -0.5)},
        {"Textures\\particles\\fire\\flame02.tga", 32, 32, 32, Sprite(yellow, red, 13.0, 0.5)},
        {"Textures\\particles\\fire\\flame03.tga", 32, 32, 32, Sprite(yellow, red, 12.0, 1.5)},
        {"Textures\\particles\\smoke\\smoke00.tga", 32, 32, 32, Sprite(grey, dark, 15.5, 0.0)},
    };
}

bool SaveImage(const SampleImage& image, std::string& error)
{
    TgaHeader header;
    header.imageType = kTgaTrueColor;
    header.width = static_cast<std::uint16_t>(image.width);
    header.height = static_cast<std::uint16_t>(image.height);
    header.pixelDepth = static_cast<std::uint8_t>(image.depth);
    // The low four bits of a TGA descriptor give the number of alpha bits, 8 for a 32-bit picture.
    // The direction flag has to agree with the loop below, which emits the top row first.
    header.descriptor = static_cast<std::uint8_t>(kTgaTopToBottom | (image.depth == 32 ? 8 : 0));
    const int bytes = image.depth / 8;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(image.width * image.height * bytes));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba c = image.pixel(x, y);
            // TGA stores true colour as blue, green, red, with alpha last if there is one.
            pixels.insert(pixels.end(), {c.b, c.g, c.r});
            if (bytes == 4)
                pixels.push_back(c.a);
        }
    }
    TgaImage tga;
    tga.Create(header);
    tga.SetPixels(std::move(pixels));
    const std::string path = image.path;
    if (tga.Save(path.c_str()) != kTgaOk) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool WriteSampleImages(std::string& error)
{
    for (const SampleImage& image : SampleImageList()) {
        if (!SaveImage(image, error))
            return false;
    }
    return true;
}
