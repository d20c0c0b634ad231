// Loads a 2048 x 2048 32-bit TGA and fills a material image from it, against
// loading the same file alone.
#include "editor/materials/MaterialImageFill.h"
#include "foundation/TgaImage.h"
#include "platform/mfc/DC.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"
#include "testing/TgaFixture.h"

#include <cstdint>

namespace {

// Both benchmarks read the same noise image, which main writes once before they run. The fill's
// time is divided by that of a bare TgaImage load, so the ratio shows what filling costs beyond
// reading the file. Either loop ends with an error as soon as the image cannot be used.
constexpr int kSide = 2048;

void WriteBenchImage() { WriteFileBytes("bench.tga", MakeTgaFile(NoiseTga32(kSide))); }

void BM_TgaLoad(benchmark::State& state)
{
    for (auto _ : state) {
        // Constructed inside the loop, so every iteration loads from the file and also pays for
        // releasing the image.
        TgaImage tga;
        if (tga.Load("bench.tga") != kTgaOk) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("the image did not load");
            break;
        }
        TgaImageInfo info;
        tga.GetInfo(info);
        benchmark::DoNotOptimize(info.pixels);
    }
}

void BM_MaterialImageFill(benchmark::State& state)
{
    for (auto _ : state) {
        CBitmap bitmap;
        std::uint32_t bits = 0;
        std::uint8_t alphaBits = 0;
        // The width is checked as well as the result, so a bitmap of another size is not timed as
        // a success.
        if (!FillMaterialImage(bitmap, "bench.tga", bits, alphaBits) || bitmap.image.width() != kSide) {
            state.SkipWithError("the image did not fill");
            break;
        }
        benchmark::DoNotOptimize(bitmap.image.constBits());
    }
}

BENCHMARK(BM_TgaLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaterialImageFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedPagesInHeap();
    // Declared before the image is written and destroyed only after the return expression has run
    // the benchmarks.
    TempDir dir;
    WriteBenchImage();
    return RunBenchmarksWithRatio(argc, argv, "material_image_fill_vs_tga_load", "BM_MaterialImageFill", "BM_TgaLoad",
                                  "<= 1.5");
}
