// Reads any bytes as a text script and converts every value by every type.
#include "foundation/TextScript.h"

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
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteFileBytes("fuzz.txt", bytes);
    TextScript script("fuzz.txt");
    while (script.NextSection()) {
        while (script.NextLine()) {
            for (int i = -1; i <= script.GetValueCount(); ++i) {
                for (int type = 0; type <= 6; ++type) {
                    char out[64];
                    script.GetValue(type, i, out, sizeof out);
                }
            }
        }
    }
    SplitTextScriptLine(bytes);
    return 0;
}
