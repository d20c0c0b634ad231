/*
 * Keeps the registry in a text file with a parsed copy in memory. Read serves the copy, after
 * Refresh has compared the file's stamp with the one last loaded. Change takes a lock file, loads
 * the store afresh, runs the edit on a second tree and writes the file only if the trees differ.
 * The tree, its path and its stamp belong together and are used under mutex_. Failures go to the
 * debug output, and a lasting read or lock failure is said once.
 */
#include "platform/win32/RegistryStore.h"

#include "platform/win32/AtomicFile.h"
#include "platform/win32/Debugger.h"
#include "platform/win32/ErrorCodes.h"
#include "platform/win32/RegistryFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void Report(const std::string& path, int line, const std::string& message)
{
    std::string text = "Registry store " + path;
    if (line > 0)
        text += ", line " + std::to_string(line);
    text += ": " + message + "\n";
    OutputDebugStringA(text.c_str());
}

// A failure of the store at the path, for one reason: said when it is not
// the one said last (`said`); an empty reason, no failure, ends it.
void ReportOnce(std::string& said, const std::string& path, const std::string& reason, const std::string& message)
{
    // The path is part of the failure, so the same reason at another path is said again. Success
    // clears said, so a failure that returns is reported anew.
    const std::string failure = reason.empty() ? std::string() : path + ": " + reason;
    if (!failure.empty() && failure != said)
        Report(path, 0, message);
    said = failure;
}

std::string HomeFolder()
{
    // An empty HOME counts as unset; the user database comes next, then "/".
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    AtomicFile file;
    if (!file.OpenPosix(path))
        return false;
    file.Write(text.data(), text.size());
    return file.Commit();
}

// Keeps a malformed store as "<store>.bad" (a second name for the same file).
bool KeepBadStore(const std::string& path)
{
    std::string bad = path + ".bad";
    // link fails when the new name exists, so an earlier .bad file goes first and only the latest
    // is kept.
    unlink(bad.c_str());
    if (link(path.c_str(), bad.c_str()) != 0)
        return false;
    Report(path, 0, "kept as " + bad + " before rewriting it");
    return true;
}

// Holds the store's lock file while alive.
class StoreLock {
public:
    explicit StoreLock(const std::string& path) : fd_(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        error_ = fd_ < 0 ? errno : 0;
        // flock waits until the other holder lets go. A signal can break off the wait with EINTR,
        // and then it is tried again; another error closes the file, so Held gives false.
        while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // Saved before close, which may overwrite errno.
                error_ = errno;
                close(fd_);
                fd_ = -1;
            }
        }
    }
    ~StoreLock()
    {
        // Closing the descriptor releases the lock; the .lock file itself stays.
        if (fd_ >= 0)
            close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    // Why the lock could not be had.
    int Error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};
}

std::string RegistryStoreFilePath()
{
    if (const char* file = std::getenv("DRAVOLINTH_REGISTRY_FILE"); file && *file)
        return file;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over: with HOME=/home/u the base is then
    // /home/u/.config.
    std::string base = (config && config[0] == '/') ? config : HomeFolder() + "/.config";
    return base + "/Dravolinth2000/registry.reg";
}

RegistryStore& RegistryStore::Instance()
{
    static RegistryStore* store = new RegistryStore;
    return *store;
}

// fn must not keep references into the tree, because a later load replaces its contents.
LONG RegistryStore::Read(const std::function<LONG(const RegistryTree&)>& fn)
{
    std::lock_guard lock(mutex_);
    Refresh();
    return fn(tree_);
}

LONG RegistryStore::Change(const std::function<LONG(RegistryTree&)>& fn)
{
    std::lock_guard lock(mutex_);
    std::string path = RegistryStoreFilePath();
    std::error_code ignored;
    // The lock file lies in this folder, so the folder comes first. If it cannot be made, opening
    // the lock file fails and gives the reason.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    StoreLock fileLock(path);
    NoteLockFailure(path, fileLock.Held() ? std::string() : std::strerror(fileLock.Error()));
    if (!fileLock.Held())
        return ERROR_REGISTRY_IO_FAILED;
    RegistryTree before;
    bool malformed = false;
    // Loaded even when the stamp is unchanged, and under the file lock, so the edit builds on what
    // other processes wrote last.
    Load(path, before, malformed, stamp_);
    path_ = path;
    // A file that exists but cannot be read must not be replaced by one holding just this change.
    // A missing file leaves unreadable_ empty and passes.
    if (!unreadable_.empty()) {
        tree_ = std::move(before);
        return ERROR_REGISTRY_IO_FAILED;
    }
    RegistryTree after = before;
    LONG result = fn(after);
    // A refused or empty change writes nothing. The tree just loaded becomes the copy in memory,
    // which matches the stamp Load has set.
    if (result != ERROR_SUCCESS || after == before) {
        tree_ = std::move(before);
        return result;
    }
    // Rewriting loses the lines that did not parse, so a malformed file is kept first; if that
    // fails, the write is not tried.
    if ((malformed && !KeepBadStore(path)) || !WriteFileAtomically(path, FormatRegistryFile(after))) {
        Report(path, 0, std::string("cannot write: ") + std::strerror(errno));
        tree_ = std::move(before);
        return ERROR_REGISTRY_IO_FAILED;
    }
    tree_ = std::move(after);
    struct stat info;
    // Stamps the file just written, so the next Refresh need not load it again.
    stamp_ = stat(path.c_str(), &info) == 0 ? StampOf(info) : FileStamp{};
    return ERROR_SUCCESS;
}

std::string RegistryStore::Unreadable()
{
    std::lock_guard lock(mutex_);
    Refresh();
    return unreadable_;
}

RegistryStore::FileStamp RegistryStore::StampOf(const struct stat& info)
{
    // The time is in nanoseconds: 2 s and 5 ns give 2000000005.
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

void RegistryStore::Refresh()
{
    std::string path = RegistryStoreFilePath();
    FileStamp stamp;
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        stamp = StampOf(info);
    // The path can change while running, through the environment. A missing file gives the empty
    // stamp that Load also leaves for it, so it is not tried again on each read.
    if (path == path_ && stamp == stamp_)
        return;
    bool malformed = false;
    Load(path, tree_, malformed, stamp_);
    path_ = path;
}

void RegistryStore::Load(const std::string& path, RegistryTree& tree, bool& malformed, FileStamp& stamp)
{
    tree = RegistryTree();
    stamp = FileStamp{};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is simply an empty store, not a failure.
        NoteUnreadable(path, errno == ENOENT ? std::string() : std::strerror(errno));
        return;
    }
    struct stat info;
    std::string text;
    std::string unreadable;
    // Asks the open descriptor, so the stamp describes the very file being read even if the path
    // is given another one meanwhile.
    if (fstat(fd, &info) != 0)
        unreadable = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        unreadable = "not a regular file";
    bool ok = unreadable.empty();
    if (ok) {
        stamp = StampOf(info);
        // Counts as malformed but keeps its stamp, so it is not looked at again until it changes,
        // and Change keeps it as .bad before rewriting.
        if (static_cast<std::size_t>(info.st_size) > kMaxRegistryFileSize) {
            Report(path, 0, "larger than " + std::to_string(kMaxRegistryFileSize) + " bytes, not read");
            malformed = true;
            ok = false;
        }
    }
    char buffer[65536];
    ssize_t n = 0;
    while (ok && (n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            unreadable = std::strerror(errno);
        // The limit is tested again because the file may have grown since fstat. At the end of the
        // file n is 0 and the loop stops with ok still true.
        ok = n > 0 && text.size() + static_cast<std::size_t>(n) <= kMaxRegistryFileSize;
        if (ok)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    // Also called with an empty reason, which clears an earlier failure.
    NoteUnreadable(path, unreadable);
    if (!unreadable.empty()) {
        // The empty stamp differs from the file's own, so the next Refresh tries again and picks
        // up a file that has become readable.
        stamp = FileStamp{};
        return;
    }
    if (!ok) {
        // If malformed is already set, the size test above has made this report.
        if (!malformed)
            Report(path, 0, "larger than " + std::to_string(kMaxRegistryFileSize) + " bytes, not read");
        malformed = true;
        return;
    }
    std::vector<RegistryFileError> errors;
    ParseRegistryFile(text, tree, errors);
    for (const RegistryFileError& error : errors)
        Report(path, error.line, error.message);
    malformed = !errors.empty();
}

void RegistryStore::NoteUnreadable(const std::string& path, const std::string& reason)
{
    unreadable_ = reason;
    ReportOnce(readReported_, path, reason,
               "cannot read: " + reason +
                   "; the settings are the defaults, and nothing is written to it until it can be read");
}

void RegistryStore::NoteLockFailure(const std::string& path, const std::string& reason)
{
    ReportOnce(lockReported_, path, reason, "cannot lock: " + reason);
}
