// Opens a chunk file made of the input bytes and walks every element.
#include "foundation/ChunkFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxElementsWalked = 4096;

void WalkChunk(ChunkFile& file)
{
    const char* name = file.GetChunkName();
    if (file.CountChunks(name, file.GetChunkId()) < 1)
        std::abort(); // the current chunk must be found under its own name
    std::vector<std::uint8_t> buffer(64);
    for (int i = 0; i < file.GetElementCount() && i < kMaxElementsWalked; ++i) {
        std::uint32_t size = 0;
        auto data = file.ReadElementAlloc(i, &size);
        if (data ? size != file.GetElementSize(i) : file.GetElementSize(i) != 0)
            std::abort();
        if (!file.ReadElement(i, buffer.data(), buffer.size()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static std::string dir = "/tmp/fuzz-chunk-file-XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen("input.chk", "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    ChunkFile file("input.chk", kChunkFileRead);
    if (file.GetMode() != kChunkFileRead)
        return 0;
    for (bool found = file.FindChunk(nullptr, -1, kIterateAll); found; found = file.FindNextChunk())
        WalkChunk(file);
    if (file.FindChunk(nullptr, -1, kIterateAll)) {
        std::string first = file.GetChunkName();
        for (bool found = file.FindChunk(first.c_str(), -1, kIterateSameName); found; found = file.FindNextChunk())
            WalkChunk(file);
    }
    return 0;
}
