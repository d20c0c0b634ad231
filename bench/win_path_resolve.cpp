// Resolving mixed-case Windows paths against a 10,000-file tree as the
// editor meets them, compared with plain stat() of the exact POSIX paths.
// Every pass starts with no folder listed: the first lookup in a folder
// reads its listing, the rest of its files are found in it, and a name that
// is not there (the .dds a load looks for first) reads the folder again.
#include "platform/win32/DirectoryCache.h"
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
    std::vector<std::string> exact; // each folder's files, then its missing name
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
            std::snprintf(buffer, sizeof buffer, "textures/set%02d/rock000.dds", f);
            exact.emplace_back(buffer);
            std::snprintf(buffer, sizeof buffer, ".\\Textures\\Set%02d\\ROCK000.Dds", f);
            mixed.emplace_back(buffer);
        }
    }
};

Tree& GetTree()
{
    static Tree tree;
    return tree;
}

// The files found and the names missed, which both sides must agree on.
int Found(const std::vector<bool>& exists)
{
    int found = 0;
    for (bool e : exists)
        found += e;
    return found;
}

void BM_StatExact(benchmark::State& state)
{
    Tree& tree = GetTree();
    std::vector<bool> exists(tree.exact.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < tree.exact.size(); ++i) {
            struct stat info {};
            exists[i] = stat(tree.exact[i].c_str(), &info) == 0;
        }
    }
    if (Found(exists) != kFolders * kFilesPerFolder)
        state.SkipWithError("stat did not find the files and only them");
}

void BM_ResolveMixedCase(benchmark::State& state)
{
    Tree& tree = GetTree();
    std::vector<bool> exists(tree.mixed.size());
    for (auto _ : state) {
        state.PauseTiming();
        GetDirectoryCache().Clear();
        state.ResumeTiming();
        for (std::size_t i = 0; i < tree.mixed.size(); ++i)
            exists[i] = ResolvePath(tree.mixed[i]).exists;
    }
    if (Found(exists) != kFolders * kFilesPerFolder)
        state.SkipWithError("the resolver did not find the files and only them");
}

} // namespace

BENCHMARK(BM_StatExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveMixedCase)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatio(argc, argv, "win_path_resolve_vs_stat", "BM_ResolveMixedCase", "BM_StatExact",
                                  "<= 1.1");
}
