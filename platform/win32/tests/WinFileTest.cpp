#include "platform/win32/WinFile.h"

#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(WinFile, OpensRegularFilesOnlyWithoutBlocking)
{
    TempDir dir;
    WriteFileBytes("Data.bin", "0123456789");
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("pipe", 0644), 0);

    WinFile file = WinFile::OpenForReading("data.BIN");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 10);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "0123456789");
    EXPECT_EQ(file.Seek(4, SEEK_SET), 4);
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "45");
    EXPECT_EQ(file.ReadRest(), "6789");

    for (const char* other : {"folder", "pipe", "missing"}) {
        EXPECT_FALSE(WinFile::OpenForReading(other).IsOpen()) << other;
        EXPECT_FALSE(WinFile::OpenRegularForReading(other).IsOpen()) << other;
        EXPECT_EQ(WinFile::OpenRegularForReading(other).ReadRest(), std::nullopt) << other;
    }
}

// A POSIX path is taken as it stands; the rest of a file longer than one
// read comes whole.
TEST(WinFile, OpensAPosixPathAsItStandsAndReadsTheRest)
{
    TempDir dir;
    const std::string bytes(40000, 'x');
    WriteFileBytes("Long.bin", bytes);
    EXPECT_FALSE(WinFile::OpenRegularForReading("long.bin").IsOpen());
    EXPECT_EQ(WinFile::OpenRegularForReading("Long.bin").ReadRest(), bytes);
}

TEST(WinFile, ReopensAFileThatChangedCaseBehindTheCache)
{
    TempDir dir;
    WriteFileBytes("a.txt", "old");
    ASSERT_TRUE(WinFile::OpenForReading("A.TXT").IsOpen());
    fs::rename("a.txt", "A.Txt");
    WinFile file = WinFile::OpenForReading("a.txt");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 3);
}

TEST(WinFile, ReadOnlyMeansNoWriteBit)
{
    EXPECT_TRUE(IsReadOnlyMode(0444));
    EXPECT_TRUE(IsReadOnlyMode(0555));
    EXPECT_FALSE(IsReadOnlyMode(0644));
    EXPECT_FALSE(IsReadOnlyMode(0464));
    EXPECT_FALSE(IsReadOnlyMode(0002));
}
