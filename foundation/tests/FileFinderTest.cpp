/*
 * Lists folders on disk through FileFinder and compares the names in order. FindAll drains a
 * finder with FindNext and checks at each step that GetName agrees with it, then that both stay
 * null after the end. The tests use relative paths inside a TempDir, often in another case or with
 * backslashes, to cover the lookup of the folder as well.
 */
#include "foundation/FileFinder.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FindAll(const char* directory, const char* pattern, int mode)
{
    FileFinder finder(directory, pattern, mode, true);
    std::vector<std::string> names;
    while (const char* name = finder.FindNext()) {
        EXPECT_STREQ(finder.GetName(), name);
        names.emplace_back(name);
    }
    EXPECT_EQ(finder.GetName(), nullptr);
    EXPECT_EQ(finder.FindNext(), nullptr);
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(FileFinder, ListsSubdirectoriesButNeverPointEntries)
{
    TempDir dir;
    fs::create_directories("Data/y");
    fs::create_directories("Data/x");
    WriteFileBytes("Data/file", "");
    EXPECT_EQ(FindAll("data", "*", kFindDirectories), (Names{"x", "y"}));
    // "*.*" takes names without a point here, although MatchWildcard alone refuses "README" for
    // it.
    EXPECT_EQ(FindAll("data", "*.*", kFindDirectories), (Names{"x", "y"}));
    EXPECT_EQ(FindAll(".", "*", kFindDirectories), (Names{"Data"}));
}

// Finding a name lists its folder without looking at what links point to;
// a later search still tells a link to a folder from a file.
TEST(FileFinder, ALinkToAFolderIsAFolderAfterANameWasFoundBesideIt)
{
    TempDir dir;
    fs::create_directories("Data/real");
    fs::create_directory_symlink("real", "Data/linked");
    WriteFileBytes("Data/file", "");
    WriteFileBytes("Data/real/inside", "");
    // The search through the link resolves its name in Data first, which is the earlier listing
    // the later two searches must not be misled by.
    EXPECT_EQ(FindAll("DATA\\LINKED", "*", kFindFiles), Names{"inside"});
    EXPECT_EQ(FindAll("data", "*", kFindDirectories), (Names{"linked", "real"}));
    EXPECT_EQ(FindAll("data", "*", kFindFiles), Names{"file"});
}

TEST(FileFinder, ListsMatchingFilesSortedWithoutRegardToCase)
{
    TempDir dir;
    // A folder whose name fits "*.ani", which a search for files must leave out.
    fs::create_directories("Anims/Sub.ani");
    for (const char* name : {"Anims/walk.ANI", "Anims/Run.ani", "Anims/idle.txt"})
        WriteFileBytes(name, "");
    EXPECT_EQ(FindAll(".\\ANIMS", "*.ani", kFindFiles), (Names{"Run.ani", "walk.ANI"}));
    // Sorting by bytes would put "Run.ani" before "idle.txt".
    EXPECT_EQ(FindAll("Anims", "*", kFindFiles), (Names{"idle.txt", "Run.ani", "walk.ANI"}));
    EXPECT_EQ(FindAll("Anims", "*.wav", kFindFiles), Names{});
}

TEST(FileFinder, MissingDirectoryAndUnknownModeFinishAtOnce)
{
    TempDir dir;
    FileFinder finder("missing", "*", kFindFiles, true);
    EXPECT_EQ(finder.GetName(), nullptr);
    EXPECT_EQ(finder.FindNext(), nullptr);
    EXPECT_EQ(finder.FindNext(), nullptr);
    EXPECT_EQ(FindAll(".", "*", 7), Names{});
}
