#pragma once
#include "platform/win32/WinFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes a user's file atomically. The data goes to a temporary file beside
// the target; Commit flushes it to disk, renames it over the target and
// flushes the folder, keeping the target's mode bits and, where the process
// may, its owner and group (where it may not, the file becomes the writer's,
// which the debugger output says once per file). Until Commit succeeds the
// target is left exactly as it was; an AtomicFile destroyed without Commit
// leaves no trace. Opening removes the temporary files that killed writes
// on this machine left in the folder (AtomicTempFiles.h). Open and Commit
// leave errno as it was when they succeed.
//
//     AtomicFile file;
//     if (!file.Open(path)) ...             // cannot be written
//     file.Write(data, size);
//     if (!file.Commit()) ...               // report the failed save
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the folder does not exist, the target is a directory or
    // read-only (no write bits, also for root), or no temporary file can be made.
    // A file that exists in another letter case is the one replaced; the
    // names are confirmed on the disk (ResolvePathOnDisk).
    bool Open(std::string_view windowsPath);
    // The same for a POSIX path taken as it is: no case resolution and no
    // directory cache, so it also serves during static destruction.
    bool OpenPosix(const std::string& posixPath);
    bool IsOpen() const { return temp_.IsOpen(); }

    // Bytes written; a short count marks the file as failed.
    std::size_t Write(const void* buffer, std::size_t n);

    // True when every write succeeded and the file now stands under its name.
    // False otherwise; the target is then unchanged. Closes the file either way.
    bool Commit();

    // Bytes written so far, or -1 when not open.
    std::int64_t Size() const { return temp_.Size(); }

    // Drops the temporary file; the target stays as it was.
    void Discard();

    // The POSIX path that Commit writes.
    const std::string& TargetPath() const { return target_; }

private:
    WinFile temp_;
    std::string target_;
    std::string tempPath_;
    std::string directory_;
    std::string name_;
    bool failed_ = false;
    bool cached_ = false;

    bool OpenTarget();
};
