/*
 * Checks how mounted pack archives and the disk work together behind FileStream, FileExists and
 * FileFinder. The fixture writes loose files and an archive with partly the same names but
 * different contents, so the text read back tells which source was used. Streams prefer the disk
 * unless an entry is marked pack-first, while the finder lists pack entries ahead of disk files.
 */
#include "foundation/FileFinder.h"
#include "foundation/FileStream.h"
#include "foundation/PackFileSystem.h"

#include "testing/PackArchiveWriter.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadStream(const char* path)
{
    FileStream in(path, kFileRead);
    // A marker text, so that a stream that failed to open differs from an empty file.
    if (!in.IsOpen())
        return "<closed>";
    std::string text(in.GetSize(), '\0');
    text.resize(in.Read(text.data(), static_cast<std::uint32_t>(text.size())));
    return text;
}

class FileStreamPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("data/sub");
        WriteFileBytes("data/disk.txt", "disk");
        WriteFileBytes("data/both.txt", "both on disk");
        WriteFileBytes("data/first.txt", "first on disk");
        WriteFileBytes("data/sounds.wav", "disk wav");
        WriteFileBytes("game.pak", MakePackArchive({
                                       {"data\\both.txt", "both in pack", kPackEntryCompressed},
                                       {"data\\first.txt", "first in pack", kPackEntryPackFirst},
                                       {"data\\packed.txt", "only in pack"},
                                       {"data\\shot.wav", "RIFFpack", kPackEntryPackFirst},
                                       {"data\\sub\\inner.txt", "inner"},
                                       {"data\\extra\\e.txt", "e"},
                                   }));
        // Mounted before each test and unmounted in TearDown, which runs before dir_ is destroyed
        // and so before the archive's folder goes away.
        ASSERT_EQ(MountPack("game.pak", 0), kMountOk);
    }
    void TearDown() override { UnmountAllPacks(); }
    TempDir dir_;
};

} // namespace

TEST_F(FileStreamPackTest, PackFirstEntriesWinOtherwiseTheDisk)
{
    EXPECT_EQ(ReadStream("data\\first.txt"), "first in pack");
    EXPECT_EQ(ReadStream("data\\both.txt"), "both on disk");
    EXPECT_EQ(ReadStream("data\\packed.txt"), "only in pack");
    EXPECT_EQ(ReadStream("DATA\\DISK.TXT"), "disk");
    // Without the disk copy the same name falls back to the compressed entry.
    fs::remove("data/both.txt");
    EXPECT_EQ(ReadStream("data\\both.txt"), "both in pack");
    EXPECT_TRUE(FileExists("data\\packed.txt"));
    EXPECT_FALSE(FileExists("data\\none.txt"));
}

TEST_F(FileStreamPackTest, PackStreamsSeekClampedAndReadLines)
{
    WriteFileBytes("lines.pak", MakePackArchive({{"script.txt", "  #Basic\r\n\tKEY = 1;\r\nlast", kPackEntryCompressed}}));
    ASSERT_EQ(MountPack("lines.pak", 0), kMountOk);
    FileStream in("script.txt", kFileRead);
    ASSERT_TRUE(in.IsOpen());
    // The unpacked size with both line ends: 10 + 11 + 4 = 25. The lengths below are smaller
    // because trim mode 1 drops blanks and line ends.
    EXPECT_EQ(in.GetSize(), 25u);
    char line[64];
    EXPECT_EQ(in.ReadLine(line, 1), 6);
    EXPECT_EQ(in.ReadLine(line, 1), 8);
    EXPECT_EQ(in.ReadLine(line, 1), 4);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(in.ReadLine(line, 1), -1);

    FileStream packed("data\\packed.txt", kFileRead);
    // The entry holds 12 bytes, so 100 is clamped to 12. Four back from the end is 8, which leaves
    // "pack" to read although 8 bytes are asked for.
    EXPECT_EQ(packed.Seek(100, 0), 12);
    EXPECT_EQ(packed.Seek(-4, 2), 8);
    char tail[8];
    EXPECT_EQ(packed.Read(tail, 8), 4u);
    EXPECT_EQ(std::string(tail, 4), "pack");
    EXPECT_EQ(packed.Write("x", 1), 0u);
}

TEST_F(FileStreamPackTest, RawHandleOfAPackEntryPointsIntoTheArchive)
{
    FileStream raw("data\\shot.wav", kFileRawHandle);
    ASSERT_TRUE(raw.IsOpen());
    EXPECT_EQ(raw.GetSize(), 8u);
    char buffer[8];
    // The descriptor already stands at the first byte of the entry. GetSize gives the number of
    // bytes that belong to it, and a reader has to stop there by itself.
    ASSERT_EQ(read(raw.GetHandle(), buffer, 8), 8);
    EXPECT_EQ(std::string(buffer, 8), "RIFFpack");
    EXPECT_GE(FileStream("data\\both.txt", kFileRawHandle).GetHandle(), 0); // disk first
    // With the disk file gone just the compressed entry is left. Its plain bytes do not exist in
    // the archive, so no descriptor can be offered.
    fs::remove("data/both.txt");
    EXPECT_FALSE(FileStream("data\\both.txt", kFileRawHandle).IsOpen()); // compressed in the pack
}

TEST_F(FileStreamPackTest, FinderListsPackEntriesFirstAndSkipsTheirDiskTwins)
{
    auto findAll = [](const char* directory, const char* pattern, int mode, bool packs) {
        FileFinder finder(directory, pattern, mode, packs);
        std::vector<std::string> names;
        while (const char* name = finder.FindNext())
            names.emplace_back(name);
        return names;
    };
    using Names = std::vector<std::string>;
    // Two sorted runs, first the pack and then the disk. "both.txt" and "first.txt" exist in both
    // and appear once, in the first run.
    EXPECT_EQ(findAll("data", "*.txt", kFindFiles, true),
              (Names{"both.txt", "first.txt", "packed.txt", "disk.txt"}));
    EXPECT_EQ(findAll("data", "*.txt", kFindFiles, false), (Names{"both.txt", "disk.txt", "first.txt"}));
    // "extra" exists just as part of an entry's path, and "sub", known to both sources, is listed
    // once.
    EXPECT_EQ(findAll("data", "*", kFindDirectories, true), (Names{"extra", "sub"}));
    EXPECT_EQ(findAll("data", "*", kFindDirectories, false), (Names{"sub"}));
}
