/*
 * Checks folder creation and file copying on real files in a TempDir, with names given in another
 * case or with backslashes. Refused calls matter as much as successful ones: after each the tests
 * look at what is on disk, to see that an old destination kept its bytes and nothing new appeared.
 */
#include "platform/win32/FileAttributes.h"
#include "platform/win32/FileCopy.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(FileCopy, CreatesOneFolderWhoseParentExists)
{
    TempDir dir;
    fs::create_directory("Data");
    struct Case {
        const char* path;
        BOOL result;
        const char* made; // the folder that exists afterwards, null when none
    };
    // The order counts: the second row is refused because the first has already made "Brushes".
    const Case cases[] = {
        {"data\\Brushes", TRUE, "Data/Brushes"},
        {"DATA\\brushes", FALSE, nullptr},     // exists in another case
        {"Data\\a\\b", FALSE, nullptr},        // the parent is missing
        {"", FALSE, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateDirectoryA(c.path, nullptr), c.result) << c.path;
        if (c.made) {
            EXPECT_TRUE(fs::is_directory(c.made)) << c.path;
        }
    }
    EXPECT_FALSE(fs::exists("Data/a"));
    EXPECT_EQ(GetFileAttributesA("data\\brushes"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FileCopy, CopiesBytesAndKeepsTheDestinationOnRefusal)
{
    TempDir dir;
    fs::create_directory("Out");
    WriteFileBytes("Source.mtl", "new bytes");
    WriteFileBytes("Out/Kept.mtl", "old");

    EXPECT_TRUE(CopyFileA("source.mtl", "out\\Copy.mtl", FALSE));
    EXPECT_EQ(ReadFileBytes("Out/Copy.mtl"), "new bytes");
    // The last argument forbids overwriting. "kept.mtl" must be recognised as the existing
    // "Kept.mtl", or the copy would succeed as a second file.
    EXPECT_FALSE(CopyFileA("Source.mtl", "Out\\kept.mtl", TRUE));
    EXPECT_EQ(ReadFileBytes("Out/Kept.mtl"), "old");
    EXPECT_TRUE(CopyFileA("Source.mtl", "Out\\kept.mtl", FALSE));
    EXPECT_EQ(ReadFileBytes("Out/Kept.mtl"), "new bytes");

    EXPECT_FALSE(CopyFileA("Missing.mtl", "Out\\Other.mtl", FALSE));
    EXPECT_FALSE(CopyFileA("Source.mtl", "Nowhere\\Other.mtl", FALSE));
    EXPECT_FALSE(fs::exists("Out/Other.mtl"));

    // A read-only destination is refused even where overwriting is allowed.
    SetFileAttributesA("Out\\Kept.mtl", FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(CopyFileA("Source.mtl", "Out\\Kept.mtl", FALSE));
    // Neither finished nor refused copies may leave a temporary file in the folder.
    for (const auto& entry : fs::directory_iterator("Out"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(FileCopy, ReadOnlySourceGivesReadOnlyCopy)
{
    TempDir dir;
    WriteFileBytes("Locked.mtl", "x");
    // 0444 has no write bit, and the copy must come out without one too.
    chmod("Locked.mtl", 0444);
    ASSERT_TRUE(CopyFileA("Locked.mtl", "Copy.mtl", FALSE));
    EXPECT_EQ(GetFileAttributesA("Copy.mtl"), FILE_ATTRIBUTE_READONLY);
}
