#include "platform/win32/AtomicFile.h"

#include "platform/win32/AtomicTempFiles.h"
#include "platform/win32/DirectoryCache.h"
#include "platform/win32/WinPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A symbolic link is kept: the file it points to is the one replaced.
bool FollowLink(std::string& target, std::string& directory, std::string& name)
{
    char real[PATH_MAX];
    if (!realpath(target.c_str(), real))
        return false;
    target = real;
    std::size_t slash = target.find_last_of('/');
    directory = slash == 0 ? "/" : target.substr(0, slash);
    name = target.substr(slash + 1);
    return true;
}

// The target's owner and group where the process may give them (root; or
// the group alone, one the writer belongs to); a refusal keeps the writer's.
bool KeepOwner(int fd, const struct stat& target)
{
    if (fchown(fd, target.st_uid, target.st_gid) == 0)
        return true;
    return errno == EPERM && (fchown(fd, static_cast<uid_t>(-1), target.st_gid) == 0 || errno == EPERM);
}

// The rename made durable: the folder's entry reaches the disk too. The file
// stands under its name either way.
void SyncFolder(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

bool AtomicFile::Open(std::string_view windowsPath)
{
    Discard();
    ResolvedPath resolved = ResolvePath(windowsPath);
    if (!resolved.parentExists || resolved.name.empty())
        return false;
    target_ = resolved.path;
    directory_ = resolved.directory;
    name_ = resolved.name;
    cached_ = true;
    return OpenTarget();
}

bool AtomicFile::OpenPosix(const std::string& posixPath)
{
    Discard();
    std::size_t slash = posixPath.find_last_of('/');
    target_ = posixPath;
    directory_ = slash == std::string::npos ? "." : slash == 0 ? "/" : posixPath.substr(0, slash);
    name_ = slash == std::string::npos ? posixPath : posixPath.substr(slash + 1);
    cached_ = false;
    return !name_.empty() && OpenTarget();
}

bool AtomicFile::OpenTarget()
{
    struct stat info {};
    bool exists = lstat(target_.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        if (!FollowLink(target_, directory_, name_) || stat(target_.c_str(), &info) != 0)
            return false;
    }
    if (exists && (!S_ISREG(info.st_mode) || IsReadOnlyMode(info.st_mode))) {
        errno = EACCES;
        return false;
    }

    for (const std::string& stale : RemoveStaleAtomicTempFiles(directory_))
        if (cached_)
            GetDirectoryCache().NoteRemoved(directory_, stale);
    tempPath_ = JoinPosixPath(directory_, AtomicTempNameFor(name_));
    temp_ = WinFile(open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!temp_.IsOpen())
        return false;
    // the owner first: a change of owner clears the set-id bits
    if (exists && (!KeepOwner(temp_.Descriptor(), info) || fchmod(temp_.Descriptor(), info.st_mode & 07777) != 0)) {
        Discard();
        return false;
    }
    failed_ = false;
    return true;
}

std::size_t AtomicFile::Write(const void* buffer, std::size_t n)
{
    std::size_t done = temp_.Write(buffer, n);
    if (done != n)
        failed_ = true;
    return done;
}

bool AtomicFile::Commit()
{
    if (!temp_.IsOpen())
        return false;
    bool ok = !failed_ && fsync(temp_.Descriptor()) == 0;
    ok = close(temp_.Release()) == 0 && ok;
    ok = ok && rename(tempPath_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
    SyncFolder(directory_);
    if (cached_)
        GetDirectoryCache().NoteCreated(directory_, name_, false);
    return true;
}

void AtomicFile::Discard()
{
    if (temp_.IsOpen())
        temp_.Close();
    if (!tempPath_.empty())
        unlink(tempPath_.c_str());
    tempPath_.clear();
}
