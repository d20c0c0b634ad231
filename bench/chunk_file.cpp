// Reads every element of a 100 MB chunk file of many chunks, in place and
// into a buffer, against plain read() of the same file.
#include "foundation/ChunkFile.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kFileName = "bench.chk";
constexpr std::uint64_t kTargetBytes = 100u << 20;

// Chunks of 1 to 40 elements of 16 bytes to 16 KB, sizes from a fixed sequence.
std::uint64_t WriteBenchFile()
{
    ChunkFile out(kFileName, kChunkFileWrite);
    std::vector<std::uint8_t> element(16 << 10, 0x5A);
    std::uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    std::uint64_t total = 0;
    for (int chunk = 0; total < kTargetBytes; ++chunk) {
        out.BeginChunk(chunk % 3 ? "Mesh" : "EmitterProperties", chunk);
        int count = 1 + static_cast<int>(next() >> 8) % 40;
        for (int e = 0; e < count; ++e) {
            std::uint32_t size = 16u << (next() >> 8) % 11;
            out.AddElement(element.data(), size);
            total += size;
        }
        out.EndChunk();
    }
    out.WriteDirectory();
    return total;
}

std::uint64_t ReadAllElements()
{
    ChunkFile in(kFileName, kChunkFileRead);
    std::vector<std::uint8_t> buffer(16 << 10);
    std::uint64_t total = 0;
    for (bool found = in.FindChunk(nullptr, -1, kIterateAll); found; found = in.FindNextChunk()) {
        while (!in.AtEnd()) {
            std::uint32_t size = in.GetNextElementSize();
            in.ReadNextElement(buffer.data(), size);
            total += size;
        }
    }
    benchmark::DoNotOptimize(buffer.data());
    return total;
}

// The same walk over elements read in place.
std::uint64_t ViewAllElements()
{
    ChunkFile in(kFileName, kChunkFileRead);
    std::uint64_t total = 0;
    std::span<const std::uint8_t> element;
    for (bool found = in.FindChunk(nullptr, -1, kIterateAll); found; found = in.FindNextChunk()) {
        while (in.ViewNextElement(element))
            total += element.size();
    }
    return total;
}

std::uint64_t ReadPlain()
{
    int fd = open(kFileName, O_RDONLY);
    std::vector<std::uint8_t> buffer(1 << 20);
    std::uint64_t total = 0;
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
        total += static_cast<std::uint64_t>(n);
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return total;
}

void BM_ChunkFileReadEveryElement(benchmark::State& state)
{
    std::uint64_t bytes = 0;
    for (auto _ : state)
        bytes += ReadAllElements();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ChunkFileViewEveryElement(benchmark::State& state)
{
    std::uint64_t bytes = 0;
    for (auto _ : state)
        bytes += ViewAllElements();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_PlainRead(benchmark::State& state)
{
    std::uint64_t bytes = 0;
    for (auto _ : state)
        bytes += ReadPlain();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_ChunkFileReadEveryElement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChunkFileViewEveryElement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TempDir dir;
    WriteBenchFile();
    ReadPlain(); // into the page cache
    // Read time of the plain file over that of the elements read in place:
    // their throughput ratio. Copying each element into a buffer of the
    // caller's costs a second pass over the bytes (shown beside it).
    return RunBenchmarksWithRatio(argc, argv, "chunk_file_read_vs_plain_read", "BM_PlainRead/real_time",
                                  "BM_ChunkFileViewEveryElement/real_time", ">= 0.65");
}
