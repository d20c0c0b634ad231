// Resolving mixed-case Windows paths against a 10,000-file tree as the
// editor meets them, compared with the same lookups done plainly: each
// component lower-cased and looked up in its folder's listing, a map of
// lower-cased names read with readdir, the POSIX path put together from the
// names found. Both sides read the same listings and search names in
// memory, so the ratio holds where system calls cost more or less beside
// the program's own work (against stat() of the exact paths it did not).
// Every pass starts with no folder listed: the first lookup in a folder
// reads its listing, the rest of its files are found in it, and a name that
// is not there (the .dds a load looks for first) reads the folder again.
#include "platform/win32/DirectoryCache.h"
#include "platform/win32/WinPath.h"

#include "testing/BenchmarkRatio.h"
#include "testing/TempDir.h"

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

struct Tree {
    TempDir dir;
    std::vector<std::string> mixed; // each folder's files, then its missing name

    Tree()
    {
        char buffer[64];
        for (int f = 0; f < kFolders; ++f) {
            std::snprintf(buffer, sizeof buffer, "textures/set%02d", f);
            std::filesystem::create_directories(buffer);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                std::snprintf(buffer, sizeof buffer, "textures/set%02d/rock%03d.tga", f, i);
                WriteFileBytes(buffer, "");
                std::snprintf(buffer, sizeof buffer, ".\\Textures\\Set%02d\\ROCK%03d.Tga", f, i);
                mixed.emplace_back(buffer);
            }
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

// The plain lookups: a folder's names by their lower-cased form, read when
// the folder is first searched and again when a name is not in them.
class PlainResolver {
public:
    bool Exists(std::string_view windowsPath)
    {
        std::string path = ".";
        for (std::size_t start = 0; start < windowsPath.size();) {
            const std::size_t end = std::min(windowsPath.find('\\', start), windowsPath.size());
            const std::string_view component = windowsPath.substr(start, end - start);
            start = end + 1;
            if (component.empty() || component == ".")
                continue;
            const std::string* name = Find(path, Lower(component));
            if (!name)
                return false;
            path += '/';
            path += *name;
        }
        return true;
    }
    void Clear() { folders_.clear(); }

private:
    using Names = std::unordered_map<std::string, std::string>;

    static std::string Lower(std::string_view text)
    {
        std::string lower(text);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }
    static void Read(const std::string& folder, Names& names)
    {
        names.clear();
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir))
                names.emplace(Lower(entry->d_name), entry->d_name);
            closedir(dir);
        }
    }
    const std::string* Find(const std::string& folder, const std::string& lower)
    {
        auto [it, added] = folders_.try_emplace(folder);
        if (added)
            Read(folder, it->second);
        auto found = it->second.find(lower);
        if (found == it->second.end() && !added) {
            Read(folder, it->second);
            found = it->second.find(lower);
        }
        return found == it->second.end() ? nullptr : &found->second;
    }

    std::unordered_map<std::string, Names> folders_;
};

void BM_PlainLookups(benchmark::State& state)
{
    Tree& tree = GetTree();
    std::vector<bool> exists(tree.mixed.size());
    PlainResolver resolver;
    for (auto _ : state) {
        resolver.Clear();
        for (std::size_t i = 0; i < tree.mixed.size(); ++i)
            exists[i] = resolver.Exists(tree.mixed[i]);
    }
    if (Found(exists) != kFolders * kFilesPerFolder)
        state.SkipWithError("the plain lookups did not find the files and only them");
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

BENCHMARK(BM_PlainLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveMixedCase)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatio(argc, argv, "win_path_resolve_vs_plain", "BM_ResolveMixedCase", "BM_PlainLookups",
                                  "<= 1.4");
}
