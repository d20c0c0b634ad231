// Loads any bytes as a TGA file, reads every pixel and saves what loaded.
#include "foundation/TgaImage.h"

#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.tga");
    static const std::string output = FuzzScratchFile("out.tga");
    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    TgaImageInfo info;
    // The result is ignored: this call only has to survive the input, and Load below decides
    // whether the run goes on.
    TgaImage::ReadInfo(input.c_str(), info);
    TgaImage image;
    if (image.Load(input.c_str()) != kTgaOk || image.GetInfo(info) != kTgaOk)
        return 0;
    // Widened to size_t before multiplying, so large dimensions do not overflow an int. A 2 x 2
    // image at 24 bits gives 2 * 2 * 3 = 12 bytes.
    std::size_t bytes = std::size_t{info.width} * info.height * (info.pixelDepth / 8);
    // Volatile keeps the reads in the program although nobody uses the sum.
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        sum = sum + info.pixels[i];
    image.Save(output.c_str());
    return 0;
}
