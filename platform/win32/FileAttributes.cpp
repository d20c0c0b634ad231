/*
 * Translates between Unix permission bits and Win32 attribute bits, reading them through stat and
 * changing them through chmod.
 */
#include "platform/win32/FileAttributes.h"

#include "platform/win32/WinFile.h"
#include "platform/win32/WinPath.h"

#include <sys/stat.h>

namespace {

// umask reveals the old mask only by setting a new one, hence the second call to put it back. A
// mask of 022 gives 0200, a mask of 002 gives 0220.
mode_t WritableBitsAllowedByUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0222 & ~mask;
}

} // namespace

DWORD GetFileAttributesA(const char* path)
{
    if (!path || !*path)
        return INVALID_FILE_ATTRIBUTES;
    struct stat info {};
    if (stat(ResolvePathOnDisk(path).path.c_str(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (IsReadOnlyMode(info.st_mode))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(const char* path, DWORD attributes)
{
    if (!path || !*path)
        return FALSE;
    const std::string posix = ResolvePathOnDisk(path).path;
    struct stat info {};
    if (stat(posix.c_str(), &info) != 0)
        return FALSE;
    // 0755 becomes 0555 here. Without READONLY and with a umask of 022, 0200 is added back and the
    // mode is 0755 again.
    mode_t mode = info.st_mode & 07777 & ~static_cast<mode_t>(0222);
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        mode |= S_IWUSR | WritableBitsAllowedByUmask();
    return chmod(posix.c_str(), mode) == 0 ? TRUE : FALSE;
}
