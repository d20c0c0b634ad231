#include "editor/materials/BackupClaims.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Claim {
    int lock = -1; // -1: no lock could be had
    bool holdsSavedState = false;
};

// Never destroyed: the release at exit runs during static destruction.
std::map<std::string, Claim>& Claims()
{
    static auto* claims = new std::map<std::string, Claim>;
    return *claims;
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
    std::string unprotected;
};

// The lock file cannot be made because no one may create files in its folder.
bool FolderRefusesNewFiles(int createError, int openError)
{
    return openError == ENOENT && (createError == EACCES || createError == EPERM || createError == EROFS);
}

// An exclusive lock on the file, made when missing. A lock file that its
// owner removed after the open (it is done with it) is opened again.
Lock LockFile(const std::string& path)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const int createError = errno;
        if (descriptor < 0)
            descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            const int openError = errno;
            if (FolderRefusesNewFiles(createError, openError))
                return {};
            return {-1, false, std::strerror(openError == ENOENT ? createError : openError)};
        }
        const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        const int lockError = errno;
        const bool current = IsSameFile(descriptor, path);
        if (locked && current)
            return {descriptor, false, {}};
        close(descriptor);
        if (!current)
            continue;
        if (lockError == EWOULDBLOCK)
            return {-1, true, {}};
        return {-1, false, std::strerror(lockError)};
    }
    return {-1, false, "the lock file is replaced again and again"};
}

} // namespace

BackupClaim ClaimBackup(const std::string& backupPath)
{
    if (IsOwnBackup(backupPath))
        return {};
    Lock lock = LockFile(BackupLockFile(backupPath));
    if (lock.heldElsewhere)
        return {false, {}};
    Claims()[backupPath] = {lock.descriptor, false};
    return {true, std::move(lock.unprotected)};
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
        // while still held, so no one takes the old file; one that another
        // run made in its place after a clean-up removed this one is theirs
        const std::string lockFile = BackupLockFile(backupPath);
        if (IsSameFile(claim->second.lock, lockFile))
            unlink(lockFile.c_str());
        close(claim->second.lock);
    }
    Claims().erase(claim);
}

std::string BackupLockFile(const std::string& backupPath)
{
    const std::size_t slash = backupPath.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return backupPath.substr(0, name) + "." + backupPath.substr(name) + ".lock";
}
