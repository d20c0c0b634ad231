// Writes encoded sample streams as seeds for fuzz_lzss_decode.
#include "foundation/Lzss.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::vector<std::string> samples = {
        "abcdefgh", std::string(5000, ' '), "#Basic\r\n\tKEY = 1;\r\nlast\r\n#Basic\r\n\tKEY = 2;\r\n",
        std::string(300, '\0') + "mesh" + std::string(300, '\x7F'),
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
