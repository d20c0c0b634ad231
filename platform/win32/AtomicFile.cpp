#include "platform/win32/AtomicFile.h"

#include "platform/win32/AtomicTempFiles.h"
#include "platform/win32/Debugger.h"
#include "platform/win32/DirectoryCache.h"
#include "platform/win32/WinPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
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

// Said once per file: a save left the file to the writer.
void NoteOwnerNotKept(const std::string& path, const struct stat& now, const struct stat& was, int error)
{
    static auto* mutex = new std::mutex; // never destroyed: saves run during static destruction too
    static auto* said = new std::set<std::string>;
    std::lock_guard lock(*mutex);
    if (!said->insert(path).second)
        return;
    const std::string text = "File " + path + ": saved as owned by user " + std::to_string(now.st_uid) + ", group " +
                             std::to_string(now.st_gid) + "; its owner user " + std::to_string(was.st_uid) +
                             ", group " + std::to_string(was.st_gid) + " could not be kept: " + std::strerror(error) +
                             "\n";
    OutputDebugStringA(text.c_str());
}

// The target's owner and group, where they differ from the new file's. Where
// the process may not give them (not root; a user namespace without the owner's
// mapping; a network file system), the new file stays the writer's; the save
// goes on, and that is said once per file.
void KeepOwner(int fd, const struct stat& target, const std::string& path)
{
    struct stat fresh {};
    if (fstat(fd, &fresh) != 0)
        return;
    const bool otherOwner = fresh.st_uid != target.st_uid;
    const bool otherGroup = fresh.st_gid != target.st_gid;
    if (!otherOwner && !otherGroup)
        return;
    const uid_t owner = otherOwner ? target.st_uid : static_cast<uid_t>(-1);
    const gid_t group = otherGroup ? target.st_gid : static_cast<gid_t>(-1);
    if (fchown(fd, owner, group) == 0)
        return;
    const int refusal = errno;
    if (otherOwner && otherGroup)
        fchown(fd, static_cast<uid_t>(-1), target.st_gid); // the group alone, one the writer belongs to
    if (fstat(fd, &fresh) == 0)
        NoteOwnerNotKept(path, fresh, target, refusal);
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
    const int savedErrno = errno;
    Discard();
    ResolvedPath resolved = ResolvePathOnDisk(windowsPath);
    if (!resolved.parentExists || resolved.name.empty()) {
        errno = ENOENT;
        return false;
    }
    target_ = resolved.path;
    directory_ = resolved.directory;
    name_ = resolved.name;
    cached_ = true;
    // a folder that cannot be listed leaves the name as given, and errno set
    errno = savedErrno;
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
    const int savedErrno = errno;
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
    if (exists) { // the owner first: a change of owner clears the set-id bits
        KeepOwner(temp_.Descriptor(), info, target_);
        if (fchmod(temp_.Descriptor(), info.st_mode & 07777) != 0) {
            Discard();
            return false;
        }
    }
    failed_ = false;
    errno = savedErrno;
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
    const int savedErrno = errno;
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
        GetDirectoryCache().NoteCreated(directory_, name_);
    errno = savedErrno;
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
