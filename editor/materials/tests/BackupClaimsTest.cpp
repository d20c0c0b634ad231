/*
 * Claims and releases stone_bak.mtl through real lock files in a temporary folder that is also the
 * current one, so the relative lock name and the absolute backup path meet there. The first test
 * changes rights, user or limits in a child process, claims in that process and gets the outcome
 * back as text. The second claims and releases in the test process itself and watches the lock
 * file on the disk.
 */
#include "editor/materials/BackupClaims.h"

#include "testing/ChildProcess.h"
#include "testing/OtherRunLock.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process as a user without root's power over files.
bool AsPlainUser()
{
    // The group goes first: once setuid has given up root, setgid to another group would be
    // refused.
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

std::string ClaimOutcome(const std::string& backup)
{
    const BackupClaim claim = ClaimBackup(backup);
    if (!claim.claimed)
        return "held elsewhere";
    return claim.unprotected.empty() ? "claimed" : "claimed, unprotected: " + claim.unprotected;
}

} // namespace

// Each claim in a process of its own, as the first of its run.
TEST(BackupClaims, ABackupWithoutALockIsOwnedSilentlyOnlyWhereNoRunCanMakeOne)
{
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<bool()> prepare; // in the claiming process
        std::string outcome;
    };
    const Case cases[] = {
        {"a lock file no run holds", false, [] { return true; }, "claimed"},
        {"another running editor's", false,
         [] {
             static const OtherRunLock held(".stone_bak.mtl.lock"); // while the process runs
             return held.Held();
         },
         "held elsewhere"},
        {"a folder without write access", false, [] { return chmod(".", 0555) == 0 && AsPlainUser(); }, "claimed"},
        {"another user's lock file", true,
         [] {
             // The file is made and given away while the process is still root, so AsPlainUser
             // comes last. The folder stays writable, which leaves the lock file's own mode as the
             // cause of EACCES.
             WriteFileBytes(".stone_bak.mtl.lock", "");
             return chown(".stone_bak.mtl.lock", 65533, 65533) == 0 && chmod(".stone_bak.mtl.lock", 0600) == 0 &&
                    chmod(".", 0777) == 0 && AsPlainUser();
         },
         "claimed, unprotected: " + std::string(std::strerror(EACCES))},
        {"too many open files", false,
         [] {
             const int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
             close(next);
             // open gives the lowest free descriptor, and the limit is one above the highest
             // allowed. If it gave 5, then 0 to 4 are taken and a limit of 5 leaves none for the
             // lock file.
             const rlimit limit{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
             return next >= 0 && setrlimit(RLIMIT_NOFILE, &limit) == 0;
         },
         "claimed, unprotected: " + std::string(std::strerror(EMFILE))},
    };
    std::string notRun;
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0) {
            notRun += std::string(notRun.empty() ? "" : ", ") + c.what;
            continue;
        }
        TempDir dir;
        const std::string backup = (dir.Path() / "stone_bak.mtl").string();
        const std::string outcome = InChildProcess([&] {
            return c.prepare() ? ClaimOutcome(backup) : "not prepared: " + std::string(std::strerror(errno));
        });
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // The child's chmod outlives the child; a plain user could not empty the folder without
        // write access.
        chmod(".", 0700);
    }
    if (!notRun.empty())
        GTEST_SKIP() << "giving a file to another user needs root; not run: " << notRun;
}

// A clean-up tool removed the held lock file and another editor made and
// locked a new one: giving the backup up leaves that one alone.
TEST(BackupClaims, ReleaseRemovesOnlyTheLockFileItLocked)
{
    TempDir dir;
    const std::string backup = (dir.Path() / "stone_bak.mtl").string();
    ASSERT_TRUE(ClaimBackup(backup).claimed);
    EXPECT_TRUE(std::filesystem::exists(".stone_bak.mtl.lock"));
    ReleaseBackupClaim(backup);
    EXPECT_FALSE(std::filesystem::exists(".stone_bak.mtl.lock"));

    ASSERT_TRUE(ClaimBackup(backup).claimed);
    std::filesystem::remove(".stone_bak.mtl.lock");
    const OtherRunLock other(".stone_bak.mtl.lock");
    ASSERT_TRUE(other.Held());
    // Both lock files had the same name, so a removal by name alone would take away the other
    // editor's lock.
    ReleaseBackupClaim(backup);
    EXPECT_TRUE(std::filesystem::exists(".stone_bak.mtl.lock"));
    EXPECT_FALSE(ClaimBackup(backup).claimed) << "the other editor's lock still protects its backup";
}
