#include "platform/win32/DirectoryCache.h"
#include "platform/win32/WinPath.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string Relative(const TempDir& dir, const std::string& path)
{
    return fs::path(path).lexically_relative(dir.Path()).string();
}

} // namespace

TEST(WinPath, ResolvesEachComponentWithoutRegardToCase)
{
    TempDir dir;
    fs::create_directories("textures/rock");
    WriteFileBytes("textures/rock/stone.tga", "x");
    struct Case {
        const char* path;
        const char* resolved;
        bool exists;
        bool parentExists;
    } cases[] = {
        {".\\Textures\\Rock\\Stone.TGA", "textures/rock/stone.tga", true, true},
        {"TEXTURES/rock\\STONE.tga", "textures/rock/stone.tga", true, true},
        {"textures\\.\\Rock\\..\\ROCK\\stone.tga", "textures/rock/stone.tga", true, true},
        {"missing\\..\\Textures\\Rock\\Stone.TGA", "textures/rock/stone.tga", true, true},
        {"Textures\\Rock\\New.TGA", "textures/rock/New.TGA", false, true},
        {"Textures\\Sand\\New.TGA", "textures/Sand/New.TGA", false, false},
        {"Textures\\Rock\\", "textures/rock", true, true},
    };
    for (const Case& c : cases) {
        ResolvedPath r = ResolvePath(c.path);
        EXPECT_EQ(Relative(dir, r.path), c.resolved) << c.path;
        EXPECT_EQ(r.exists, c.exists) << c.path;
        EXPECT_EQ(r.parentExists, c.parentExists) << c.path;
    }
    EXPECT_EQ(ResolvePath("").path, "");
}

TEST(WinPath, PrefersTheExactNameThenTheSmallestFoldedMatch)
{
    TempDir dir;
    WriteFileBytes("Readme", "a");
    WriteFileBytes("README", "b");
    WriteFileBytes("readMe", "c");
    EXPECT_EQ(ResolvePath("Readme").name, "Readme");
    EXPECT_EQ(ResolvePath("readMe").name, "readMe");
    EXPECT_EQ(ResolvePath("readme").name, "README");
    EXPECT_EQ(ResolvePath("rEADME").name, "README");
}

TEST(WinPath, AbsolutePathsAndParentsAboveTheCurrentDirectory)
{
    TempDir dir;
    fs::create_directories("a/B");
    WriteFileBytes("a/B/f.txt", "x");
    fs::current_path("a/B");
    EXPECT_EQ(ResolvePath("..\\..\\A\\b\\F.TXT").path, (dir.Path() / "a/B/f.txt").string());
    EXPECT_EQ(ResolvePath((dir.Path() / "A/b/F.txt").string()).path, (dir.Path() / "a/B/f.txt").string());
}

TEST(WinPath, FindsFilesMadeAfterTheListingWasCached)
{
    TempDir dir;
    WriteFileBytes("first.txt", "1");
    EXPECT_TRUE(ResolvePath("FIRST.txt").exists);
    WriteFileBytes("Second.txt", "2");
    ResolvedPath second = ResolvePath("second.TXT");
    EXPECT_TRUE(second.exists);
    EXPECT_EQ(second.name, "Second.txt");
}

TEST(DirectoryCache, ScanListsSortedWithoutRegardToCase)
{
    TempDir dir;
    for (const char* name : {"b.wav", "A_x", "Ab", "a.WAV", "c"})
        WriteFileBytes(name, "");
    fs::create_directory("Sub");
    std::vector<DirectoryCache::Entry> entries;
    ASSERT_TRUE(GetDirectoryCache().Scan(dir.Path().string(), entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name + (e.isDirectory ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"a.WAV", "A_x", "Ab", "b.wav", "c", "Sub/"}));
    EXPECT_FALSE(GetDirectoryCache().Scan((dir.Path() / "none").string(), entries));
}

