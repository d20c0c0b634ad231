// Writes encoded sample streams as seeds for fuzz_lzss_decode.
#include "foundation/Lzss.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A block of 24-bit pixels: stripes of one colour between runs of noise, so
// that short overlapping matches and long literal runs meet.
std::string StripedPixels()
{
    std::string pixels;
    for (unsigned i = 0; pixels.size() < 16384; ++i) {
        bool stripe = i % 32 < 16;
        pixels += static_cast<char>(stripe ? 200 : (i * i * 31) >> 3);
        pixels += static_cast<char>(stripe ? 180 : i);
        pixels += static_cast<char>(stripe ? 40 : i >> 3);
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::vector<std::string> samples = {
        "abcdefgh", std::string(5000, ' '), "#Basic\r\n\tKEY = 1;\r\nlast\r\n#Basic\r\n\tKEY = 2;\r\n",
        std::string(300, '\0') + "mesh" + std::string(300, '\x7F'), StripedPixels(),
    };
    auto codec = std::make_unique<Lzss>();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::string& s = samples[i];
        std::vector<std::uint8_t> out(Lzss::MaxEncodedSize(s.size()));
        out.resize(codec->Encode(out, {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}));
        WriteFileBytes(std::filesystem::path(argv[1]) / ("seed" + std::to_string(i)),
                       {reinterpret_cast<const char*>(out.data()), out.size()});
    }
    return 0;
}
