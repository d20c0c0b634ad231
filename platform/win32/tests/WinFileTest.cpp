#include "platform/win32/WinFile.h"

#include "testing/TempDir.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A read that fails part-way gives none of the bytes read before it: this
// process's memory, read from a mapped page into the unmapped one after it,
// whose read fails with EIO. A link to it opens as a regular file.
TEST(WinFile, AReadThatFailsPartWayGivesNoBytes)
{
    TempDir dir;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(munmap(pages + page, page), 0);
    fs::create_symlink("/proc/self/mem", "Memory.bin");
    WinFile files[] = {WinFile::OpenForReading("memory.BIN"), WinFile::OpenRegularForReading("Memory.bin")};
    for (WinFile& file : files) {
        ASSERT_TRUE(file.IsOpen());
        const auto start = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pages));
        ASSERT_EQ(file.Seek(start, SEEK_SET), start);
        errno = 0;
        const std::optional<std::string> rest = file.ReadRest();
        EXPECT_FALSE(rest) << rest->size() << " bytes";
        EXPECT_EQ(errno, EIO);
        char byte = 0;
        EXPECT_EQ(file.ReadAt(&byte, 1, start), 1u) << "the first page itself reads";
    }
    munmap(pages, page);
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
