#include "platform/win32/CurrentDirectory.h"

#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Changes of the process's directory, counted by chdir and fchdir below.
std::atomic<std::uint64_t> g_directoryChanges{0};

bool WorkingDirectory(std::string& out)
{
    out.assign(256, '\0');
    while (!getcwd(out.data(), out.size())) {
        if (errno != ERANGE)
            return false;
        out.resize(out.size() * 2);
    }
    out.resize(out.find('\0'));
    return true;
}

// One thread's copy of the current directory and the count of changes it
// was read at.
struct KeptDirectory {
    std::string path;
    std::uint64_t readAt = 0;
};

KeptDirectory& Kept()
{
    thread_local KeptDirectory kept;
    return kept;
}

void ReadAgain(KeptDirectory& kept, std::uint64_t changes)
{
    if (!WorkingDirectory(kept.path))
        kept.path.assign(1, '/');
    kept.readAt = changes;
}

bool IsProcessDirectory(const std::string& path)
{
    struct stat here {}, there {};
    return stat(".", &here) == 0 && stat(path.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}

} // namespace

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    std::string path;
    if (!WorkingDirectory(path))
        return 0;
    path = WindowsFormOf(path);
    if (path.size() + 1 > size || !buffer)
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

BOOL SetCurrentDirectoryA(const char* path)
{
    if (!path || !*path)
        return FALSE;
    const ResolvedPath resolved = ResolvePathOnDisk(path);
    if (!resolved.exists)
        return FALSE;
    return chdir(resolved.path.c_str()) == 0 ? TRUE : FALSE;
}

const std::string& CurrentPosixDirectory()
{
    KeptDirectory& kept = Kept();
    const std::uint64_t changes = g_directoryChanges.load(std::memory_order_acquire);
    if (kept.path.empty() || kept.readAt != changes)
        ReadAgain(kept, changes);
    return kept.path;
}

const std::string& ConfirmedPosixDirectory()
{
    KeptDirectory& kept = Kept();
    const std::uint64_t changes = g_directoryChanges.load(std::memory_order_acquire);
    if (kept.path.empty() || kept.readAt != changes || !IsProcessDirectory(kept.path))
        ReadAgain(kept, changes);
    return kept.path;
}

// A program's own chdir and fchdir take the place of the C library's for
// every caller in the process, the C++ and Qt libraries included. Each is the
// system call, then the count (after it, so that a directory read once the
// count moved is the new one): safe also between fork and exec.
extern "C" int chdir(const char* path) noexcept
{
    const int result = static_cast<int>(syscall(SYS_chdir, path));
    g_directoryChanges.fetch_add(1, std::memory_order_release);
    return result;
}

extern "C" int fchdir(int fd) noexcept
{
    const int result = static_cast<int>(syscall(SYS_fchdir, fd));
    g_directoryChanges.fetch_add(1, std::memory_order_release);
    return result;
}
