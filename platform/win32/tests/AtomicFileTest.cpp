/*
 * Exercises AtomicFile against the real file system: what is written stays apart from the target
 * until Commit puts it in the target's place. Each test works inside its own TempDir, so bare
 * names land there. Listing shows hidden files too, which makes an exact listing a check that no
 * temporary file stayed behind. Tests that change the user, the namespace or the outcome of system
 * calls do so in a child process and compare the text it returns, so the test process keeps its
 * own rights for the checks that follow.
 */
#include "platform/win32/AtomicFile.h"

#include "platform/win32/AtomicTempFiles.h"
#include "testing/ChildProcess.h"
#include "testing/FileSizeLimit.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sorted because directory_iterator gives no fixed order. It leaves out only "." and "..", so a
// hidden temporary file makes a comparison fail.
std::vector<std::string> Listing()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A short write counts as a failure, not only a write of nothing.
bool WriteAll(AtomicFile& file, std::string_view text)
{
    return file.Write(text.data(), text.size()) == text.size();
}

// Stops at the first step that fails; the file then goes out of scope uncommitted, which leaves
// the target as it was.
bool Save(const std::string& path, std::string_view text)
{
    AtomicFile file;
    return file.Open(path) && WriteAll(file, text) && file.Commit();
}

// Replaces the last occurrence only, since the parts exchanged here stand behind the target's name
// in a temporary file's name. Without a match the text comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.rfind(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

// Opens the target in another case and with a backslash, so the save must find the existing file
// instead of making a second one beside it. Until Commit the target still reads "old", while Size
// already counts the 11 bytes of "new content".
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
    // The first Commit ended the save, so there is nothing left to commit.
    EXPECT_FALSE(file.Commit());
}

TEST(AtomicFile, PosixPathIsTakenAsItIsWithoutCaseResolution)
{
    TempDir dir;
    fs::create_directory("store");
    WriteFileBytes("store/user.reg", "old");
    chmod("store/user.reg", 0600);
    AtomicFile file;
    // "User.reg" differs from the existing "user.reg" only in case, and OpenPosix must make it a
    // file of its own. The same object is then opened again, which a finished Commit allows.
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
        // Leaving this block destroys the file without a Commit, which must drop the temporary
        // file just as the explicit Discard below does.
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
    // The umask belongs to the whole process, so it is put back after the save. With 022 a new
    // file gets 0666 less 022, which is 0644. The folder is found as "Out" despite the "out" asked
    // for, while the new file keeps the case it was given.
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
    // each with the reason a person is shown
    const struct {
        const char* path;
        int error;
    } refused[] = {{"locked.tga", EACCES}, {"LOCKED.TGA", EACCES}, {"folder", EACCES},
                   {"missing\\x.tga", ENOENT}, {"", ENOENT}};
    for (const auto& target : refused) {
        AtomicFile file;
        // Cleared before each attempt, so that a reason left by the previous target cannot pass
        // for this one's.
        errno = 0;
        EXPECT_FALSE(file.Open(target.path)) << target.path;
        EXPECT_EQ(errno, target.error) << target.path;
    }
    EXPECT_EQ(ReadFileBytes("locked.tga"), "old");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"folder", "locked.tga"}));
}

// Renaming over "link.txt" itself would turn the link into a plain file and leave "real.txt" old;
// the save has to follow the link first.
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
        // The text is longer than the 4 bytes allowed, so the write falls short. The limit ends
        // with this block, before Commit: the refusal there must come from the failed write being
        // remembered, not from the limit.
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
    // Comes after chown, because a change of owner can clear the set-id bits. 06750 is set-user-id
    // and set-group-id (06000) on top of 0750.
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
    // The child saves as another user, who needs write permission on the folder to create a file
    // there and rename it over the target.
    chmod(".", 0777);
    WriteFileBytes("shared.txt", "old");
    ASSERT_EQ(chown("shared.txt", 65533, 65533), 0);
    chmod("shared.txt", 0666);
    const std::string said = InChildProcess([] {
        const gid_t groups[] = {65533};
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Group 65533 stays as a supplementary group, which is what lets the child give
        // the new file that group.
        if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return std::string("cannot become nobody");
        CapturedDebugOutput output;
        return std::string(Save("shared.txt", "new") ? "" : "not saved; ") + output.Text();
    });
    // The group was kept and the user was not, so the message names 65534 with 65533 as the result
    // and EPERM as the reason.
    EXPECT_EQ(said, "File " + (dir.Path() / "shared.txt").string() +
                        ": saved as owned by user 65534, group 65533; its owner user 65533, group 65533 could not be "
                        "kept: " +
                        std::strerror(EPERM) + "\n");
    EXPECT_EQ(ReadFileBytes("shared.txt"), "new");
    EXPECT_EQ(FileModeBits("shared.txt"), 0666u);
    struct stat info {};
    ASSERT_EQ(stat("shared.txt", &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65533u);
}

// A save where the file's owner and group cannot be given back saves all
// the same, as the writer's file, and says so once. Nothing is given back
// where nothing differs.
TEST(AtomicFile, AnOwnerThatCannotBeGivenBackNeverStopsASave)
{
    struct Case {
        const char* what;
        std::function<bool()> refuse; // run in the saving child
        uid_t owner;                  // the target's, as the test sets it
        const char* shownOwner;       // as the saving child sees it
        int error;                    // the reason said; 0: nothing said
    };
    // Inside the user namespace the target's owner has no mapping, so stat shows the overflow id
    // 65534 instead of 65533, and giving it back fails with EINVAL. In the last case fchown would
    // fail too, but the owner already matches, so nothing may be said.
    const Case cases[] = {
        {"a user namespace without the owner's mapping", EnterUserNamespace, 65533, "65534", EINVAL},
        {"a network file system refusing", [] { return FailSystemCall(SYS_fchown, EACCES); }, 65533, "65533",
         EACCES},
        {"a file system without owners", [] { return FailSystemCall(SYS_fchown, EOPNOTSUPP); }, 65533, "65533",
         EOPNOTSUPP},
        {"not permitted", [] { return FailSystemCall(SYS_fchown, EPERM); }, 65533, "65533", EPERM},
        {"the writer's own file", [] { return FailSystemCall(SYS_fchown, EINVAL); }, geteuid(), "", 0},
    };
    std::string notRun;
    for (const Case& c : cases) {
        // Only root can give the target to another user. Other users still run the last case, and
        // the skipped ones are collected for the message at the end.
        if (c.owner != geteuid() && geteuid() != 0) {
            notRun += std::string(notRun.empty() ? "" : ", ") + c.what;
            continue;
        }
        TempDir dir;
        WriteFileBytes("theirs.txt", "old");
        ASSERT_EQ(chown("theirs.txt", c.owner, c.owner == geteuid() ? getegid() : c.owner), 0) << c.what;
        chmod("theirs.txt", 0640);
        const std::string said = InChildProcess([&c] {
            if (!c.refuse())
                return std::string("cannot refuse: ") + std::strerror(errno);
            CapturedDebugOutput output;
            const bool first = Save("theirs.txt", "first");
            // The first save left the file owned by the writer, so the second finds no difference
            // and must add no second message.
            const bool second = Save("theirs.txt", "second");
            return std::string(first ? "" : "first not saved; ") + (second ? "" : "second not saved; ") + output.Text();
        });
        // User 0 and group 0 can be written out here, because the cases that expect a message run
        // only as root.
        const std::string expected =
            c.error == 0 ? ""
                         : "File " + (dir.Path() / "theirs.txt").string() + ": saved as owned by user 0, group 0; " +
                               "its owner user " + c.shownOwner + ", group " + c.shownOwner +
                               " could not be kept: " + std::strerror(c.error) + "\n";
        EXPECT_EQ(said, expected) << c.what;
        EXPECT_EQ(ReadFileBytes("theirs.txt"), "second") << c.what;
        EXPECT_EQ(FileModeBits("theirs.txt"), 0640u) << c.what;
        EXPECT_EQ(Listing(), std::vector<std::string>{"theirs.txt"}) << c.what;
    }
    if (!notRun.empty())
        GTEST_SKIP() << "giving a file to another user needs root; not run: " << notRun;
}

// Only this program's temporary files go: those that saves on this machine
// left when they were killed, at the next save into their folder. The
// save leaves errno as it was.
TEST(AtomicFile, TheNextSaveRemovesOnlyTheTemporaryFilesOfKilledSavesOnThisMachine)
{
    TempDir dir;
    WriteFileBytes("scene.mtl", "old");
    const pid_t killed = fork();
    if (killed == 0) {
        AtomicFile file;
        if (file.Open("scene.mtl"))
            WriteAll(file, "half");
        // SIGKILL ends the child without running destructors, so its temporary file stays behind
        // as after a real kill.
        raise(SIGKILL);
    }
    int status = 0;
    // Until it is reaped, the killed child remains a zombie whose pid still exists; the sweep
    // below needs a pid that is gone.
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> names = Listing();
    ASSERT_EQ(names.size(), 2u);
    const std::string left = names[0] == "scene.mtl" ? names[1] : names[0];
    const std::string pid = "~" + std::to_string(killed) + "~";
    // Each name misses one condition for removal. The parent's pid stands for a running save,
    // since that process lives on while the test runs.
    const std::vector<std::string> kept = {
        ".notes.tmp-99999999-5",                                            // a user's own file
        Replaced(left, "~" + AtomicTempMachineName() + "~", "~elsewhere~"), // another machine's save
        Replaced(left, pid, "~" + std::to_string(getppid()) + "~"),         // a running save
        left.substr(1),                                                     // not hidden
        ".scene.mtl.tmp-" + std::to_string(killed) + "-0",                  // without the mark
        ".notes~" + AtomicTempMachineName() + pid + "0",                    // this machine's, a killed pid, no mark
    };
    for (const std::string& name : kept)
        WriteFileBytes(name, "keep");
    // A directory named like a killed save's leftover must survive as well: the name alone is not
    // enough.
    const std::string folder = Replaced(left, "scene.mtl", "folder");
    std::filesystem::create_directory(folder);

    // EDOM is a value file calls do not set, so a change of errno by the sweep or the save shows.
    errno = EDOM;
    AtomicFile file;
    ASSERT_TRUE(file.Open("scene.mtl"));
    EXPECT_EQ(errno, EDOM) << std::strerror(errno);
    WriteAll(file, "new");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(errno, EDOM) << std::strerror(errno);
    // The listing must hold all the decoys, the folder and the target; only the real leftover is
    // gone.
    names = kept;
    names.push_back(folder);
    names.push_back("scene.mtl");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Listing(), names);
    EXPECT_EQ(ReadFileBytes("scene.mtl"), "new");

    errno = EDOM;
    EXPECT_TRUE(Save("fresh.txt", "new file"));
    EXPECT_EQ(errno, EDOM) << std::strerror(errno);
}

// In a folder the user may write but not read, neither the sweep nor the
// folder's sync can open it: the save goes on and leaves errno as it was.
TEST(AtomicFile, ASaveIntoAFolderThatCannotBeReadLeavesErrnoAsItWas)
{
    TempDir dir;
    WriteFileBytes("scene.mtl", "old");
    if (geteuid() == 0) { // root reads every folder: the save runs as nobody
        // The child then owns the target, so no owner has to be given back and the save concerns
        // the folder alone.
        ASSERT_EQ(chown("scene.mtl", 65534, 65534), 0);
    }
    // 0333 leaves write and search permission without read: files can be created and renamed, but
    // the folder cannot be opened for listing.
    ASSERT_EQ(chmod(".", 0333), 0);
    const std::string said = InChildProcess([] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return std::string("cannot become nobody");
        // Makes sure the precondition holds; where the folder can be read after all, the test
        // would prove nothing.
        if (DIR* folder = opendir(".")) {
            closedir(folder);
            return std::string("the folder can be read");
        }
        std::string errors;
        AtomicFile file;
        errno = EDOM;
        const bool opened = file.Open("scene.mtl");
        errors += errno == EDOM ? "" : std::string(" open: ") + std::strerror(errno);
        // Set again so that a change made by Open is not also blamed on Commit. Any change is
        // appended to the result, which then no longer equals "saved".
        errno = EDOM;
        const bool saved = opened && WriteAll(file, "new") && file.Commit();
        errors += errno == EDOM ? "" : std::string(" commit: ") + std::strerror(errno);
        return (saved ? "saved" : "not saved") + errors;
    });
    // Listing has to read the folder again.
    chmod(".", 0700);
    EXPECT_EQ(said, "saved");
    EXPECT_EQ(ReadFileBytes("scene.mtl"), "new");
    EXPECT_EQ(Listing(), std::vector<std::string>{"scene.mtl"});
}

TEST(AtomicFile, AFileOfTheLongestNameIsSaved)
{
    TempDir dir;
    // 255 bytes is the usual limit for one file name on Linux, so a temporary name made by adding
    // to the full target name would be too long to create.
    const std::string name(255, 'n');
    EXPECT_TRUE(Save(name, "new"));
    EXPECT_EQ(ReadFileBytes(name), "new");
    EXPECT_EQ(Listing(), std::vector<std::string>{name});
}
