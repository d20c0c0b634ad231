#include "editor/materials/BackupClaims.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Claim {
    int lock = -1; // -1: no lock file could be had
    bool holdsSavedState = false;
};

// Never destroyed: the release at exit runs during static destruction.
std::map<std::string, Claim>& Claims()
{
    static auto* claims = new std::map<std::string, Claim>;
    return *claims;
}

std::string LockFileOf(const std::string& backupPath)
{
    const std::size_t slash = backupPath.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return backupPath.substr(0, name) + "." + backupPath.substr(name) + ".lock";
}

bool IsSameFile(int descriptor, const std::string& path)
{
    struct stat held {};
    struct stat named {};
    return fstat(descriptor, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

struct Lock {
    int descriptor = -1;
    bool heldElsewhere = false;
};

// An exclusive lock on the file, made when missing. A lock file that its
// owner removed after the open (it is done with it) is opened again.
Lock LockFile(const std::string& path)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0)
            descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return {};
        const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        const bool busy = !locked && errno == EWOULDBLOCK;
        const bool current = IsSameFile(descriptor, path);
        if (locked && current)
            return {descriptor, false};
        close(descriptor);
        if (!current)
            continue;
        return {-1, busy};
    }
    return {};
}

} // namespace

bool ClaimBackup(const std::string& backupPath)
{
    if (IsOwnBackup(backupPath))
        return true;
    const Lock lock = LockFile(LockFileOf(backupPath));
    if (lock.heldElsewhere)
        return false;
    Claims()[backupPath] = {lock.descriptor, false};
    return true;
}

bool IsOwnBackup(const std::string& backupPath)
{
    return Claims().contains(backupPath);
}

void NoteBackupSaved(const std::string& backupPath, bool holdsSavedState)
{
    const auto claim = Claims().find(backupPath);
    if (claim != Claims().end())
        claim->second.holdsSavedState = holdsSavedState;
}

bool HoldsSavedState(const std::string& backupPath)
{
    const auto claim = Claims().find(backupPath);
    return claim != Claims().end() && claim->second.holdsSavedState;
}

void ReleaseBackupClaim(const std::string& backupPath)
{
    const auto claim = Claims().find(backupPath);
    if (claim == Claims().end())
        return;
    if (claim->second.lock >= 0) {
        unlink(LockFileOf(backupPath).c_str()); // while still held, so no one takes the old file
        close(claim->second.lock);
    }
    Claims().erase(claim);
}
