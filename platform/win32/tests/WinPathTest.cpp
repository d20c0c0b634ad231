#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/DirectoryCache.h"
#include "platform/win32/DirectorySearch.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinPath.h"

#include "testing/TempDir.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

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


// Whatever order the files were made in (the order some disks list them in),
// the exact spelling of a name wins, then the smallest in byte order.
TEST(WinPath, TheSameSpellingWinsWhateverOrderTheFilesWereMadeIn)
{
    TempDir dir;
    std::vector<std::string> names = {"readMe", "README", "Readme", "readme.txt"};
    for (std::size_t turn = 0; turn < names.size(); ++turn) {
        const fs::path made = "order" + std::to_string(turn);
        fs::create_directory(made);
        for (const std::string& name : names)
            WriteFileBytes(made / name, name);
        const std::string at = made.string() + "\\";
        EXPECT_EQ(ResolvePath(at + "readme").name, "README") << made;
        EXPECT_EQ(ResolvePath(at + "REAdme").name, "README") << made;
        EXPECT_EQ(ResolvePath(at + "Readme").name, "Readme") << made;
        EXPECT_EQ(ResolvePath(at + "readMe").name, "readMe") << made;
        EXPECT_EQ(ResolvePath(at + "README.TXT").name, "readme.txt") << made;
        std::rotate(names.begin(), names.begin() + 1, names.end());
    }
}

// A folder changed by another program after the layer listed it: a lookup
// that misses lists it again, an open that fails looks again, and a search
// lists what is there now, in order.
TEST(WinPath, AFolderChangedAfterItWasListed)
{
    struct Case {
        const char* change;
        std::function<void()> make;
        const char* open;
        const char* opened; // the bytes read, null when the open must fail
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"a file added", [] { WriteFileBytes("New.tga", "new"); }, "NEW.TGA", "new", {"b.txt", "New.tga", "Stone.tga"}},
        {"the file removed", [] { fs::remove("Stone.tga"); }, "stone.tga", nullptr, {"b.txt"}},
        {"renamed in another case", [] { fs::rename("Stone.tga", "STONE.TGA"); }, "stone.tga", "stone",
         {"b.txt", "STONE.TGA"}},
        {"removed and made in another case",
         [] {
             fs::remove("Stone.tga");
             WriteFileBytes("stone.TGA", "again");
         },
         "Stone.tga", "again", {"b.txt", "stone.TGA"}},
        {"a second spelling beside it", [] { WriteFileBytes("stone.tga", "second"); }, "STONE.TGA", "stone",
         {"b.txt", "Stone.tga", "stone.tga"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFileBytes("Stone.tga", "stone");
        WriteFileBytes("b.txt", "b");
        ASSERT_TRUE(WinFile::OpenForReading("stone.TGA").IsOpen()) << c.change;
        ASSERT_TRUE(ResolvePath("B.TXT").exists) << c.change;
        c.make();

        WinFile file = WinFile::OpenForReading(c.open);
        ASSERT_EQ(file.IsOpen(), c.opened != nullptr) << c.change;
        if (c.opened) {
            std::string bytes(16, '\0');
            bytes.resize(file.Read(bytes.data(), bytes.size()));
            EXPECT_EQ(bytes, c.opened) << c.change;
        }
        DirectorySearch search;
        ASSERT_TRUE(search.Start("*")) << c.change;
        std::vector<std::string> listed;
        while (const DirectoryCache::Entry* entry = search.Next())
            listed.push_back(entry->name);
        EXPECT_EQ(listed, c.listed) << c.change;
        for (const std::string& name : c.listed)
            EXPECT_EQ(ResolvePath(name).name, name) << c.change;
    }
}

// Relative paths resolve against the directory the process is in, whichever
// call moved it there; also into a folder made where a removed one was.
TEST(WinPath, RelativePathsFollowTheCurrentDirectoryHoweverItChanges)
{
    struct Way {
        const char* how;
        std::function<bool(const fs::path&)> enter;
    };
    const Way ways[] = {
        {"std::filesystem",
         [](const fs::path& p) {
             std::error_code error;
             fs::current_path(p, error);
             return !error;
         }},
        {"SetCurrentDirectoryA", [](const fs::path& p) { return SetCurrentDirectoryA(WindowsForm(p).c_str()) != 0; }},
        {"chdir", [](const fs::path& p) { return chdir(p.c_str()) == 0; }},
        {"fchdir",
         [](const fs::path& p) {
             const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             const bool entered = fd >= 0 && fchdir(fd) == 0;
             if (fd >= 0)
                 close(fd);
             return entered;
         }},
    };
    for (const Way& way : ways) {
        TempDir dir;
        fs::create_directories("one/Sub");
        fs::create_directories("two/SUB");
        WriteFileBytes("one/Sub/notes.txt", "1");
        WriteFileBytes("two/SUB/NOTES.txt", "2");
        const struct {
            const char* folder;
            const char* notes;
        } steps[] = {{"one", "one/Sub/notes.txt"}, {"two", "two/SUB/NOTES.txt"}, {"one", "one/Sub/notes.txt"}};
        for (const auto& step : steps) {
            ASSERT_TRUE(way.enter(dir.Path() / step.folder)) << way.how;
            EXPECT_EQ(ResolvePath(".\\sub\\Notes.TXT").path, (dir.Path() / step.notes).string()) << way.how;
            EXPECT_EQ(ResolvePath("..\\" + std::string(step.folder)).path, (dir.Path() / step.folder).string())
                << way.how;
        }

        // The folder left behind is removed and another made, which the
        // system may give the removed one's identity.
        ASSERT_TRUE(way.enter(dir.Path()));
        EXPECT_TRUE(ResolvePath("one\\sub").exists) << way.how;
        fs::remove_all("one");
        fs::create_directories("three/sub");
        WriteFileBytes("three/sub/Notes.txt", "3");
        ASSERT_TRUE(way.enter(dir.Path() / "three")) << way.how;
        EXPECT_EQ(ResolvePath("SUB\\notes.txt").path, (dir.Path() / "three/sub/Notes.txt").string()) << way.how;
    }
}
