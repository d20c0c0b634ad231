// Loads any bytes as a TGA file, reads every pixel and saves what loaded.
#include "foundation/TgaImage.h"

#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteFileBytes("fuzz.tga", std::string_view(reinterpret_cast<const char*>(data), size));
    TgaImageInfo info;
    TgaImage::ReadInfo("fuzz.tga", info);
    TgaImage image;
    if (image.Load("fuzz.tga") != kTgaOk || image.GetInfo(info) != kTgaOk)
        return 0;
    std::size_t bytes = std::size_t{info.width} * info.height * (info.pixelDepth / 8);
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        sum = sum + info.pixels[i];
    image.Save("out.tga");
    return 0;
}
