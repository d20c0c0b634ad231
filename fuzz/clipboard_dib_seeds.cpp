// Writes the seed blocks of fuzz_clipboard_dib into the folder argv[1].
#include "testing/DibFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    // Rows are padded to 4 bytes, which gives the pixel sizes: 2 pixels at 24 bits take 6 bytes,
    // padded to 8, so two rows need 16; 33 pixels at 1 bit take 5 bytes, padded to 8. The height
    // -2 means rows stored top down, and the header size 12 is the older, shorter header.
    const std::vector<DibFixture> seeds = {
        {40, 2, 2, 24, 0, 0, {}, std::vector<std::uint8_t>(16, 0x40)},
        {40, 3, -2, 32, 0, 0, {}, std::vector<std::uint8_t>(24, 0x81)},
        {40, 5, 3, 8, 0, 16, DibGreyTable(16), std::vector<std::uint8_t>(24, 0x0E)},
        {40, 9, 2, 4, 0, 0, DibGreyTable(16), std::vector<std::uint8_t>(16, 0x3C)},
        {40, 33, 1, 1, 0, 0, DibGreyTable(2), std::vector<std::uint8_t>(8, 0xA5)},
        {40, 3, 2, 16, 0, 0, {}, std::vector<std::uint8_t>(16, 0x7B)},
        {12, 4, 2, 8, 0, 0, DibGreyTable(256), std::vector<std::uint8_t>(8, 0xC0)},
    };
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::vector<std::uint8_t> bytes = seeds[i].Bytes();
        std::ofstream out(folder / ("seed" + std::to_string(i) + ".dib"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also leaves the stream in a failed state, so this one test covers opening
        // and writing.
        if (!out)
            return 1;
    }
    return 0;
}
