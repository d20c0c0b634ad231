// Resolving mixed-case Windows paths against a 10,000-file tree, compared
// with plain stat() of the exact POSIX paths.
#include "platform/win32/WinPath.h"

#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

struct Tree {
    TempDir dir;
    std::vector<std::string> exact;
    std::vector<std::string> mixed;

    Tree()
    {
        char buffer[64];
        for (int f = 0; f < kFolders; ++f) {
            std::snprintf(buffer, sizeof buffer, "textures/set%02d", f);
            std::filesystem::create_directories(buffer);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                std::snprintf(buffer, sizeof buffer, "textures/set%02d/rock%03d.tga", f, i);
                WriteFileBytes(buffer, "");
                exact.emplace_back(buffer);
                std::snprintf(buffer, sizeof buffer, ".\\Textures\\Set%02d\\ROCK%03d.Tga", f, i);
                mixed.emplace_back(buffer);
            }
        }
    }
};

Tree& GetTree()
{
    static Tree tree;
    return tree;
}

void BM_StatExact(benchmark::State& state)
{
    Tree& tree = GetTree();
    for (auto _ : state) {
        for (const std::string& path : tree.exact) {
            struct stat info {};
            benchmark::DoNotOptimize(stat(path.c_str(), &info));
        }
    }
}

void BM_ResolveMixedCase(benchmark::State& state)
{
    Tree& tree = GetTree();
    for (const std::string& path : tree.mixed)
        ResolvePath(path);
    for (auto _ : state) {
        for (const std::string& path : tree.mixed)
            benchmark::DoNotOptimize(ResolvePath(path).exists);
    }
}

} // namespace

BENCHMARK(BM_StatExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveMixedCase)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatio(argc, argv, "win_path_resolve_vs_stat", "BM_ResolveMixedCase", "BM_StatExact",
                                  "<= 2");
}
