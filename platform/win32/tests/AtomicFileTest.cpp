#include "platform/win32/AtomicFile.h"

#include "testing/FileSizeLimit.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(AtomicFile, KeepsTheOwnerAndGroupAndTheSetIdBits)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    WriteFileBytes("theirs.tga", "old");
    ASSERT_EQ(chown("theirs.tga", 65534, 65534), 0);
    chmod("theirs.tga", 06750);
    AtomicFile file;
    ASSERT_TRUE(file.Open("theirs.tga"));
    WriteAll(file, "new");
    EXPECT_TRUE(file.Commit());
    struct stat info {};
    ASSERT_EQ(stat("theirs.tga", &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(FileModeBits("theirs.tga"), 06750u);
    EXPECT_EQ(ReadFileBytes("theirs.tga"), "new");
}

// A user who may not give the file its owner still saves it, as their own
// but in its group, which they belong to.
TEST(AtomicFile, AnOwnerThatCannotBeKeptDoesNotStopTheSave)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    TempDir dir;
    chmod(".", 0777);
    WriteFileBytes("shared.txt", "old");
    ASSERT_EQ(chown("shared.txt", 65533, 65533), 0);
    chmod("shared.txt", 0666);
    const pid_t pid = fork();
    if (pid == 0) {
        const gid_t groups[] = {65533};
        if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        AtomicFile file;
        const bool saved = file.Open("shared.txt") && WriteAll(file, "new") && file.Commit();
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes("shared.txt"), "new");
    EXPECT_EQ(FileModeBits("shared.txt"), 0666u);
    struct stat info {};
    ASSERT_EQ(stat("shared.txt", &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65533u);
}

// Temporary files of saves whose process no longer runs go at the next save
// into their folder; those of running processes and other names stay.
TEST(AtomicFile, TemporaryFilesOfKilledSavesAreRemovedByTheNextSave)
{
    TempDir dir;
    // process ids stay below pid_max, so that one never runs
    const std::string pidMax = ReadFileBytes("/proc/sys/kernel/pid_max");
    const std::string gone = pidMax.substr(0, pidMax.find('\n'));
    const std::string running = std::to_string(getppid());
    const std::vector<std::string> stale = {".scene.mtl.tmp-" + gone + "-0", ".other.tga.tmp-" + gone + "-17"};
    std::vector<std::string> kept = {".scene.mtl.tmp-" + running + "-0", "scene.mtl.tmp-" + gone + "-0",
                                     ".scene.mtl.tmp-" + gone + "-", ".scene.mtl.tmp-" + gone + "-x", "scene.mtl"};
    for (const std::string& name : stale)
        WriteFileBytes(name, "half");
    for (const std::string& name : kept)
        WriteFileBytes(name, "keep");
    const std::string folder = ".folder.tmp-" + gone + "-1";
    fs::create_directory(folder);
    kept.push_back(folder);
    std::sort(kept.begin(), kept.end());

    AtomicFile file;
    ASSERT_TRUE(file.Open("scene.mtl"));
    WriteAll(file, "new");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Listing(), kept);
    EXPECT_EQ(ReadFileBytes("scene.mtl"), "new");
}
