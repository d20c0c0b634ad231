// Loads a 2048 x 2048 32-bit TGA with its full mip chain into a texture of
// the device layer (recording backend), against reading the same file into
// one chain of levels and box-filtering it in plain C++.
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceStartup.h"
#include "render/TextureRecord.h"
#include "render/TextureSlots.h"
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

// The texels of every level the loader fills, level 0 first, down to 2 x 2.
constexpr std::size_t ChainTexels()
{
    std::size_t texels = 0;
    for (std::size_t side = kSide; side > 1; side /= 2)
        texels += side * side;
    return texels;
}

// A 2 x 2 block's average, each channel the sum of four divided by 4, two
// channels at a time (the sums fit the 16-bit lanes).
std::uint32_t AverageOfFour(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    constexpr std::uint32_t kLanes = 0x00FF00FF;
    const std::uint32_t even = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes);
    const std::uint32_t odd = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes);
    return ((even >> 2) & kLanes) | ((odd >> 2) & kLanes) << 8;
}

// The baseline, the least work that gives the loader's levels: the pixel
// bytes read straight into level 0 of one chain (0xAARRGGBB words), and
// every level below made in place from 2 x 2 averages of the one above.
std::size_t ReadAndFilterPlain(std::vector<std::uint32_t>& chain)
{
    std::FILE* file = std::fopen("bench.tga", "rb");
    std::uint8_t header[18];
    std::size_t read = std::fread(header, 1, sizeof header, file);
    std::uint32_t* level = chain.data();
    read += std::fread(level, 4, std::size_t{kSide} * kSide, file) * 4;
    std::fclose(file);
    for (int side = kSide; side / 2 > 1; side /= 2) {
        const int half = side / 2;
        std::uint32_t* next = level + std::size_t(side) * side;
        for (int y = 0; y < half; ++y) {
            const std::uint32_t* top = level + std::size_t(2 * y) * side;
            const std::uint32_t* bottom = top + side;
            std::uint32_t* out = next + std::size_t(y) * half;
            for (int x = 0; x < half; ++x)
                out[x] = AverageOfFour(top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]);
        }
        level = next;
    }
    benchmark::DoNotOptimize(chain.data());
    return read;
}

void BM_PlainReadAndBoxFilter(benchmark::State& state)
{
    std::vector<std::uint32_t> chain(ChainTexels());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAndFilterPlain(chain));
}

// Whether every level of the loaded texture holds what the baseline makes.
bool LevelsMatchBaseline(TextureHandle handle)
{
    std::vector<std::uint32_t> chain(ChainTexels());
    ReadAndFilterPlain(chain);
    IDirect3DTexture8* texture = rdiTextureRecord(handle)->texture;
    const std::uint32_t* level = chain.data();
    UINT index = 0;
    for (std::size_t side = kSide; side > 1; side /= 2, ++index) {
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(index, &locked, nullptr, D3DLOCK_READONLY)))
            return false;
        bool same = true;
        for (std::size_t y = 0; y < side && same; ++y)
            same = std::memcmp(static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch, level + y * side,
                               side * 4) == 0;
        texture->UnlockRect(index);
        if (!same)
            return false;
        level += side * side;
    }
    return true;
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
    const TextureHandle checked = rdLoadTexture("bench", 0, 1, -1);
    if (checked < 0 || !LevelsMatchBaseline(checked))
        state.SkipWithError("the loaded levels differ from the baseline's");
    rdReleaseTexture(checked);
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
                                  "<= 2.0");
}
