/*
 * Checks how file mode bits and Windows attributes map onto each other, and how the current
 * directory is read and set in Windows form. The tests work on real files in a TempDir and ask for
 * them in another case than the disk has, so each call's name lookup is tested along with its
 * result.
 */
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/FileAttributes.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

} // namespace

TEST(FileAttributes, ReadOnlyIsTheAbsenceOfEveryWriteBit)
{
    TempDir dir;
    fs::create_directory("Folder");
    struct Case {
        mode_t mode;
        DWORD attributes;
    };
    // One write bit is enough to make a file normal: 0464 lets only the group write and still does
    // not count as read-only.
    const Case cases[] = {
        {0644, FILE_ATTRIBUTE_NORMAL},
        {0444, FILE_ATTRIBUTE_READONLY},
        {0400, FILE_ATTRIBUTE_READONLY},
        {0464, FILE_ATTRIBUTE_NORMAL},
    };
    for (const Case& c : cases) {
        WriteFileBytes("File.txt", "x");
        chmod("File.txt", c.mode);
        EXPECT_EQ(GetFileAttributesA("file.TXT"), c.attributes) << std::oct << c.mode;
        chmod("File.txt", 0644);
        fs::remove("File.txt");
    }
    EXPECT_EQ(GetFileAttributesA("folder"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("missing.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
}

TEST(FileAttributes, SettingReadOnlyTouchesOnlyTheWriteBits)
{
    TempDir dir;
    WriteFileBytes("a.mtl", "x");
    chmod("a.mtl", 0750);
    ASSERT_TRUE(SetFileAttributesA("A.MTL", FILE_ATTRIBUTE_READONLY));
    // 0750 less the write bits 0222 is 0550; the execute bits stay.
    EXPECT_EQ(FileModeBits("a.mtl"), 0550u);
    EXPECT_EQ(GetFileAttributesA("a.mtl"), FILE_ATTRIBUTE_READONLY);

    // Going back to normal adds the write bits the umask allows: 0222 less 022 is 0200, and 0550
    // with 0200 is 0750.
    const mode_t mask = umask(022);
    ASSERT_TRUE(SetFileAttributesA("a.mtl", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(FileModeBits("a.mtl"), 0750u);
    umask(mask);

    EXPECT_FALSE(SetFileAttributesA("missing.mtl", FILE_ATTRIBUTE_READONLY));
}

TEST(FileAttributes, CurrentDirectoryInWindowsForm)
{
    TempDir dir;
    fs::create_directories("Game/Meshes");
    std::string expected = fs::current_path().string();
    for (char& c : expected)
        if (c == '/')
            c = '\\';

    char buffer[4096];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), expected.size());
    EXPECT_EQ(buffer, expected);
    char small[2] = {'?', '?'};
    // A buffer too small is left untouched and the answer is the size needed, terminator included;
    // on success the length excludes it.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), expected.size() + 1);
    EXPECT_EQ(small[0], '?');

    ASSERT_TRUE(SetCurrentDirectoryA("game\\MESHES"));
    EXPECT_EQ(fs::current_path(), dir.Path() / "Game" / "Meshes");
    ASSERT_TRUE(SetCurrentDirectoryA(expected.c_str()));
    EXPECT_EQ(fs::current_path(), dir.Path());
    EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
    EXPECT_FALSE(SetCurrentDirectoryA(""));
    EXPECT_EQ(fs::current_path(), dir.Path());
}
