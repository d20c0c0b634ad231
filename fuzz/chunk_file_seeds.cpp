// Writes seed chunk files into the folder given as the first argument.
#include "testing/ChunkFileFixture.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::filesystem::path dir = argv[1];
    WriteFileBytes(dir / "empty.chk", MakeChunkFileBytes({}));
    // Both elements are 4 bytes long, so one size fits the whole chunk.
    WriteFileBytes(dir / "fixed.chk", MakeChunkFileBytes({{"a", 5, {"1234", "5678"}}}));
    // Covers elements of unequal size (28 and 2 bytes), a chunk with no elements, an empty
    // element, names that differ only in case, and one name used twice with different ids.
    WriteFileBytes(dir / "mixed.chk", MakeChunkFileBytes({
                                          {"EmitterProperties", 0, {std::string(28, 'e'), "ab"}},
                                          {"system", 1, {}},
                                          {"System", 2, {"x", "yz", ""}},
                                          {"EmitterProperties", 1, {std::string(12, 'f')}},
                                      }));
    return 0;
}
