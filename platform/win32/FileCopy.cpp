/*
 * Creates folders and copies files by Windows path. A copy runs in blocks from the source into an
 * AtomicFile, which takes the destination's place at Commit, and the read-only attribute follows
 * last.
 */
#include "platform/win32/FileCopy.h"

#include "platform/win32/AtomicFile.h"
#include "platform/win32/DirectoryCache.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/WinPath.h"

#include <sys/stat.h>

BOOL CreateDirectoryA(const char* path, void*)
{
    if (!path || !*path)
        return FALSE;
    const ResolvedPath resolved = ResolvePathOnDisk(path);
    if (resolved.exists || !resolved.parentExists || resolved.name.empty())
        return FALSE;
    if (mkdir(resolved.path.c_str(), 0777) != 0)
        return FALSE;
    // Noted only once mkdir has succeeded, so that a kept listing does not gain a folder that was
    // not made.
    GetDirectoryCache().NoteCreated(resolved.directory, resolved.name);
    return TRUE;
}

BOOL CopyFileA(const char* existingFile, const char* newFile, BOOL failIfExists)
{
    if (!existingFile || !newFile)
        return FALSE;
    // INVALID_FILE_ATTRIBUTES has the READONLY bit set as well, but a missing source fails to open
    // below, before that bit is tested.
    const DWORD sourceAttributes = GetFileAttributesA(existingFile);
    if (failIfExists && GetFileAttributesA(newFile) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    WinFile source = WinFile::OpenForReading(existingFile);
    AtomicFile destination;
    if (!source.IsOpen() || !destination.Open(newFile))
        return FALSE;
    char buffer[65536];
    for (;;) {
        const std::size_t n = source.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (destination.Write(buffer, n) != n)
            return FALSE;
    }
    if (!destination.Commit())
        return FALSE;
    // Has to come after Commit: until then the path still names the old destination, or nothing.
    if (sourceAttributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(newFile, FILE_ATTRIBUTE_READONLY);
    return TRUE;
}
