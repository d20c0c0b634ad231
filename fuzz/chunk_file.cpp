// Opens a chunk file made of the input bytes and walks every element.
#include "foundation/ChunkFile.h"

#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The element count comes from the input, so this bounds the time one chunk can take.
constexpr int kMaxElementsWalked = 4096;

// Checks the current chunk in two ways: its name and id must count at least one match, and each
// element must read the same by allocation and by size query.
void WalkChunk(ChunkFile& file)
{
    const char* name = file.GetChunkName();
    if (file.CountChunks(name, file.GetChunkId()) < 1)
        std::abort(); // the current chunk must be found under its own name
    // Fixed at 64 bytes, so elements may be shorter or longer than the buffer; ReadElement is told
    // its size and must succeed either way.
    std::vector<std::uint8_t> buffer(64);
    for (int i = 0; i < file.GetElementCount() && i < kMaxElementsWalked; ++i) {
        std::uint32_t size = 0;
        auto data = file.ReadElementAlloc(i, &size);
        // A returned block must report the element's size; null is accepted only for an element of
        // size 0.
        if (data ? size != file.GetElementSize(i) : file.GetElementSize(i) != 0)
            std::abort();
        if (!file.ReadElement(i, buffer.data(), buffer.size()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FuzzScratchFile("fuzz.chk");
    WriteFileBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
    ChunkFile file(input.c_str(), kChunkFileRead);
    if (file.GetMode() != kChunkFileRead)
        return 0;
    // A null name and id -1 put no limit on the search, so this visits all chunks.
    for (bool found = file.FindChunk(nullptr, -1, kIterateAll); found; found = file.FindNextChunk())
        WalkChunk(file);
    if (file.FindChunk(nullptr, -1, kIterateAll)) {
        // Copied, so that the search by name doesn't lean on a pointer from the current chunk
        // while FindNextChunk moves on.
        std::string first = file.GetChunkName();
        for (bool found = file.FindChunk(first.c_str(), -1, kIterateSameName); found; found = file.FindNextChunk())
            WalkChunk(file);
    }
    return 0;
}
