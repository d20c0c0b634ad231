// Writes sample archives as seeds for fuzz_pack_mount.
#include "foundation/PackArchive.h"

#include "testing/PackArchiveWriter.h"
#include "testing/TempDir.h"

#include <filesystem>

// Writes three archives: a small one with a root entry and a directory entry, one whose entries
// are flagged compressed, and an empty one.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    std::filesystem::path dir = argv[1];
    std::string big;
    // Stops at the first line that reaches 20000 bytes; the near-identical lines give the
    // compressor plenty of matches.
    for (int i = 0; big.size() < 20000; ++i)
        big += "vertex " + std::to_string(i) + " 0.5 0.25\r\n";
    WriteFileBytes(dir / "small.pak", MakePackArchive({{"root.txt", "root"}, {"a\\b.txt", "b", kPackEntryPackFirst}}));
    WriteFileBytes(dir / "compressed.pak", MakePackArchive({{"mesh\\big.msh", big, kPackEntryCompressed},
                                                            {"mesh\\tiny.msh", "tiny", kPackEntryCompressed}}));
    WriteFileBytes(dir / "empty.pak", MakePackArchive({}));
    return 0;
}
