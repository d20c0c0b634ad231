// Loads a 2048 x 2048 32-bit TGA with its full mip chain into a texture of
// the device layer (recording backend), against reading the same file and
// box-filtering its chain in plain C++.
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceStartup.h"
#include "render/TextureTable.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 2048;

void WriteBenchImage() { WriteFileBytes("bench.tga", MakeTgaFile(NoiseTga32(kSide))); }

// The baseline: the pixel bytes read whole, taken as 0xAARRGGBB words, and
// every level below made from 2 x 2 averages of the one above.
std::size_t ReadAndFilterPlain()
{
    std::FILE* file = std::fopen("bench.tga", "rb");
    std::vector<std::uint8_t> bytes(18 + std::size_t{kSide} * kSide * 4);
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::vector<std::uint32_t> level(std::size_t{kSide} * kSide);
    std::memcpy(level.data(), bytes.data() + 18, level.size() * 4);
    std::size_t texels = level.size();
    for (int side = kSide; side > 1; side /= 2) {
        const int half = side / 2;
        std::vector<std::uint32_t> next(std::size_t(half) * half);
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x) {
                const std::uint32_t* top = &level[std::size_t(2 * y) * side + 2 * x];
                const std::uint32_t* bottom = top + side;
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const std::uint32_t sum = ((top[0] >> shift) & 0xFF) + ((top[1] >> shift) & 0xFF) +
                        ((bottom[0] >> shift) & 0xFF) + ((bottom[1] >> shift) & 0xFF);
                    out |= (sum / 4) << shift;
                }
                next[std::size_t(y) * half + x] = out;
            }
        level.swap(next);
        texels += level.size();
    }
    benchmark::DoNotOptimize(level.data());
    return read + texels;
}

void BM_PlainReadAndBoxFilter(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAndFilterPlain());
}

void BM_LoadTexture(benchmark::State& state)
{
    RecordingBackend backend;
    backend.Log().SetEnabled(false);
    HWND__ window = MakeHeadlessWindow(64, 64);
    if (!rdInitialize() || !rdSetMode(&window, 64, 64, 32, 75, 24, 8, true, 0x40)) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        const TextureHandle handle = rdLoadTexture("bench", 0, 1, -1);
        if (handle < 0 || GetTextureWidth(handle) != kSide) {
            state.SkipWithError("the texture did not load");
            break;
        }
        rdReleaseTexture(handle);
    }
    rdShutdown();
}

BENCHMARK(BM_PlainReadAndBoxFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTexture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedPagesInHeap();
    TempDir dir;
    WriteBenchImage();
    return RunBenchmarksWithRatio(argc, argv, "texture_load", "BM_LoadTexture", "BM_PlainReadAndBoxFilter",
                                  "<= 2");
}
