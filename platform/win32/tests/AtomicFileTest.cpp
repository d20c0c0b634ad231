#include "platform/win32/AtomicFile.h"

#include "testing/FileSizeLimit.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Listing()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteAll(AtomicFile& file, std::string_view text)
{
    return file.Write(text.data(), text.size()) == text.size();
}

} // namespace

TEST(AtomicFile, CommitReplacesTheTargetAndKeepsItsModeBits)
{
    TempDir dir;
    WriteFileBytes("scene.mtl", "old");
    chmod("scene.mtl", 0640);
    AtomicFile file;
    ASSERT_TRUE(file.Open(".\\SCENE.MTL"));
    EXPECT_TRUE(WriteAll(file, "new content"));
    EXPECT_EQ(ReadFileBytes("scene.mtl"), "old");
    EXPECT_EQ(file.Size(), 11);
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes("scene.mtl"), "new content");
    EXPECT_EQ(FileModeBits("scene.mtl"), 0640u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"scene.mtl"});
    EXPECT_FALSE(file.Commit());
}

TEST(AtomicFile, PosixPathIsTakenAsItIsWithoutCaseResolution)
{
    TempDir dir;
    fs::create_directory("store");
    WriteFileBytes("store/user.reg", "old");
    chmod("store/user.reg", 0600);
    AtomicFile file;
    ASSERT_TRUE(file.OpenPosix("store/User.reg"));
    WriteAll(file, "other");
    EXPECT_TRUE(file.Commit());
    ASSERT_TRUE(file.OpenPosix("store/user.reg"));
    WriteAll(file, "new");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes("store/User.reg"), "other");
    EXPECT_EQ(ReadFileBytes("store/user.reg"), "new");
    EXPECT_EQ(FileModeBits("store/user.reg"), 0600u);
    EXPECT_FALSE(file.OpenPosix("missing/user.reg"));
}

TEST(AtomicFile, WithoutCommitTheTargetStaysAsItWas)
{
    TempDir dir;
    WriteFileBytes("keep.txt", "old");
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open("keep.txt"));
        WriteAll(file, "half");
    }
    AtomicFile fresh;
    ASSERT_TRUE(fresh.Open("Fresh.txt"));
    WriteAll(fresh, "x");
    fresh.Discard();
    EXPECT_EQ(ReadFileBytes("keep.txt"), "old");
    EXPECT_EQ(Listing(), std::vector<std::string>{"keep.txt"});
}

TEST(AtomicFile, NewFileGetsTheGivenNameAndTheUmaskMode)
{
    TempDir dir;
    fs::create_directory("Out");
    mode_t old = umask(022);
    AtomicFile file;
    ASSERT_TRUE(file.Open("out\\New.Chunk"));
    WriteAll(file, "abc");
    EXPECT_TRUE(file.Commit());
    umask(old);
    EXPECT_EQ(ReadFileBytes("Out/New.Chunk"), "abc");
    EXPECT_EQ(FileModeBits("Out/New.Chunk"), 0644u);
}

TEST(AtomicFile, RefusesWhatCreateFileWouldRefuse)
{
    TempDir dir;
    WriteFileBytes("locked.tga", "old");
    chmod("locked.tga", 0444); // refused also when the tests run as root
    fs::create_directory("folder");
    AtomicFile file;
    EXPECT_FALSE(file.Open("locked.tga"));
    EXPECT_FALSE(file.Open("LOCKED.TGA"));
    EXPECT_FALSE(file.Open("folder"));
    EXPECT_FALSE(file.Open("missing\\x.tga"));
    EXPECT_FALSE(file.Open(""));
    EXPECT_EQ(ReadFileBytes("locked.tga"), "old");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"folder", "locked.tga"}));
}

TEST(AtomicFile, ReplacesTheFileBehindALink)
{
    TempDir dir;
    WriteFileBytes("real.txt", "old");
    fs::create_symlink("real.txt", "link.txt");
    AtomicFile file;
    ASSERT_TRUE(file.Open("link.txt"));
    WriteAll(file, "new");
    EXPECT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    EXPECT_EQ(ReadFileBytes("real.txt"), "new");
}

TEST(AtomicFile, AFailedWriteFailsTheCommitAndKeepsTheTarget)
{
    TempDir dir;
    WriteFileBytes("big.bin", "old");
    AtomicFile file;
    ASSERT_TRUE(file.Open("big.bin"));
    {
        FileSizeLimit limit(4);
        EXPECT_FALSE(WriteAll(file, "more than four bytes"));
    }
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadFileBytes("big.bin"), "old");
    EXPECT_EQ(Listing(), std::vector<std::string>{"big.bin"});
}
