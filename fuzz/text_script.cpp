// Reads any bytes as a text script and converts every value by every type.
#include "foundation/TextScript.h"

#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made once per process; each run then overwrites the same file.
    static const std::string input = FuzzScratchFile("fuzz.txt");
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteFileBytes(input, bytes);
    TextScript script(input.c_str());
    while (script.NextSection()) {
        while (script.NextLine()) {
            // Asks for one index below the range and one past it too: with two values, i takes -1,
            // 0, 1 and 2.
            for (int i = -1; i <= script.GetValueCount(); ++i) {
                for (int type = 0; type <= 6; ++type) {
                    char out[64];
                    script.GetValue(type, i, out, sizeof out);
                }
            }
        }
    }
    // The splitter also gets the raw input, with its line breaks and NUL bytes still in it.
    SplitTextScriptLine(bytes);
    return 0;
}
