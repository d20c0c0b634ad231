// Writes the seed shaders of fuzz_shader_text into the folder argv[1].
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = argv[1];
    // Between them the texts have vertex and pixel version lines, both comment styles, LF and CRLF
    // line ends, a leading tab and blank lines before the version.
    const char* seeds[] = {
        "vs.1.1\ndp4 oPos.x, v0, c0\nmov oD0, v5\n",
        "; comment\n// another\r\n\tps.1.4 ; trailing\ntexld r0, t0\n",
        "\n\nvs.2.0\n",
    };
    int n = 0;
    for (const char* seed : seeds)
        WriteFileBytes(folder / ("seed" + std::to_string(n++) + ".txt"), seed);
    return 0;
}
