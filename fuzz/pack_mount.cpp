// Mounts an arbitrary archive and reads every entry it lists, in chunks and
// after seeks; the entries of a refused archive must not appear.
#include "foundation/PackFileSystem.h"

#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Mounts the input and parses it a second time on its own, which gives both a result to compare
// with the mount's and a list of names to look up. Each listed entry is then opened, read, sought
// and closed, or, if the mount was refused, must not be found.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = FuzzScratchFile("fuzz.pak");
    WriteFileBytes(path, {reinterpret_cast<const char*>(data), size});
    PackFileSystem packs(2);
    int result = packs.Mount(path.c_str(), 0);

    WinFile file = WinFile::OpenForReading(path);
    PackArchiveDirectory parsed;
    if (ReadPackArchive(file, parsed) != result)
        std::abort();
    std::vector<char> buffer(70000);
    for (const PackEntry& entry : parsed.entries) {
        // A negative directory index means the entry lies at the root; otherwise the name is
        // joined as in mesh\big.msh.
        std::string full = entry.directory < 0 ? entry.name
                                               : parsed.directories[static_cast<std::size_t>(entry.directory)] + "\\" + entry.name;
        if (result != kMountOk) {
            if (packs.FindEntry(full.c_str(), nullptr))
                std::abort();
            continue;
        }
        for (int cache : {0, 100}) {
            int id = packs.OpenEntry(full.c_str(), cache);
            // A listed entry may still fail to open, which is allowed; the next cache value is
            // tried.
            if (id < 0)
                continue;
            int entrySize = packs.GetEntrySize(id);
            int total = 0;
            // Reads until a call returns 0 or less, so 12000 bytes would arrive as 5000, 5000 and
            // 2000.
            for (int got; (got = packs.ReadEntry(id, buffer.data(), 5000)) > 0;)
                total += got;
            if (total > entrySize)
                std::abort();
            packs.SeekEntry(id, entrySize / 2, 0);
            packs.ReadEntry(id, buffer.data(), static_cast<int>(buffer.size()));
            packs.CloseEntry(id);
        }
        std::uint32_t rawSize = 0;
        int fd = packs.OpenRawHandle(full.c_str(), &rawSize);
        // The raw handle belongs to the caller, and leaving it open would use up descriptors over
        // many runs.
        if (fd >= 0)
            close(fd);
    }
    return 0;
}
