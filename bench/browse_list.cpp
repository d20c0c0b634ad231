// Filling the browse window's list from a folder of 2,000 256 x 256 24-bit
// images with thumbnails on, until every row is listed and the visible rows
// are painted with their pictures (a refill served by the picture cache, and
// a first opening that samples them), against reading the headers of the
// same files, in one run.
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialRecord.h"
#include "foundation/TgaImage.h"
#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 2000;

struct Fixture {
    Fixture()
    {
        TgaFixture tga;
        tga.width = 256;
        tga.height = 256;
        tga.descriptor = 0x20;
        tga.pixels.assign(256 * 256 * 3, '\x40');
        const std::string bytes = MakeTgaFile(tga);
        std::filesystem::create_directories(folder.Path() / "Textures" / "many");
        for (int i = 0; i < kFiles; ++i) {
            const std::filesystem::path file = folder.Path() / "Textures" / "many" / ("t" + std::to_string(i) + ".tga");
            WriteFileBytes(file, bytes);
            files.push_back(file.string());
        }
        g_editorCore.textureFolder = WindowsForm(folder.Path() / "Textures");
        g_editorCore.gameFolder = WindowsForm(folder.Path());
        record.maps[0].name = "many\\t0";
        g_currentMaterial = &record;
        SetResourceModule(&EditorResources());
        window().Create(143);
        window().OpenForMode(0, -1);
        list = qobject_cast<QAbstractScrollArea*>(window().fileList.GetWidget());
        picture = QImage(list->viewport()->size(), QImage::Format_RGB32);
    }
    ~Fixture()
    {
        window().Loader().WaitUntilIdle();
        window().DestroyWindow();
        g_currentMaterial = nullptr;
    }
    static CBrowseImagesWindow& window() { return g_browseImagesWindow; }

    void FillAndPaint()
    {
        window().FillFileList(window().currentFolder);
        window().Loader().WaitUntilIdle();
        window().DeliverThumbnails();
        list->viewport()->render(&picture);
    }

    // A new modification time for every file: no cached picture fits any more.
    void TouchFiles()
    {
        ++touches;
        const auto time = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(touches);
        for (const std::string& file : files)
            std::filesystem::last_write_time(file, time);
    }

    int ReadHeaders() const
    {
        int width = 0;
        for (const std::string& file : files) {
            TgaImageInfo info;
            TgaImage::ReadInfo(file.c_str(), info);
            width += info.width;
        }
        return width;
    }

    TempRegistry registry;
    TempDir folder;
    std::vector<std::string> files;
    MaterialRecord record;
    QAbstractScrollArea* list = nullptr;
    QImage picture;
    int touches = 0;
};

Fixture* g_fixture = nullptr;

void BM_BrowseFillList(benchmark::State& state)
{
    for (auto _ : state)
        g_fixture->FillAndPaint();
}
BENCHMARK(BM_BrowseFillList)->Unit(benchmark::kMillisecond);

// The first opening of the folder: every visible picture is sampled.
void BM_BrowseFirstFill(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_fixture->TouchFiles();
        state.ResumeTiming();
        g_fixture->FillAndPaint();
    }
}
BENCHMARK(BM_BrowseFirstFill)->Unit(benchmark::kMillisecond);

void BM_ReadTgaHeaders(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_fixture->ReadHeaders());
}
BENCHMARK(BM_ReadTgaHeaders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    // The fill's pictures are sampled on worker threads, whose start moves
    // a round's ratio by half either way on a busy machine: three times the
    // usual rounds keep the median where it belongs.
    return RunBenchmarksWithRatio(argc, argv, "browse_list_vs_headers", "BM_BrowseFirstFill", "BM_ReadTgaHeaders",
                                  "<= 1.0", RatioRounds{303});
}
