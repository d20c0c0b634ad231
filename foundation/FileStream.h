#pragma once
#include "platform/win32/AtomicFile.h"
#include "platform/win32/WinFile.h"

#include <cstdint>
#include <memory>
#include <span>

enum FileStreamMode : int {
    kFileRead = 0,      // read from a pack entry or the disk
    kFileWrite = 1,     // write a disk file atomically (see Commit)
    kFileRawHandle = 2, // hand the opened file to another library (GetHandle, GetSize)
};

constexpr int kLineBufferSize = 32768;

// The engine's file object. Paths are Windows paths, resolved without regard
// to case. Reading prefers a mounted pack's entry when it is flagged
// pack-first and falls back to one when the disk file cannot be opened.
// Every caller checks IsOpen right after construction.
//
// Writing (mode 1) is atomic: the data goes to a temporary file and only
// Commit puts it in place of the target. A stream closed or destroyed without
// a successful Commit leaves the target as it was, so a writer that fails
// half-way loses nothing:
//
//     FileStream out(path, kFileWrite);
//     if (!out.IsOpen()) ...                    // cannot be written (read-only, no folder)
//     out.Write(data, size);
//     if (!out.Commit()) ...                    // report the failed save
class FileStream {
public:
    FileStream(const char* path, int mode);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool IsOpen() const { return open_; }

    // Bytes read at the current position; 0 unless open in mode 0.
    std::uint32_t Read(void* buffer, std::uint32_t n);
    // Bytes written; 0 unless open in mode 1.
    std::uint32_t Write(const void* buffer, std::uint32_t n);
    // Origin 0 start, 1 current, 2 end: the new position; 0 unless open in
    // mode 0, -1 for another origin. Pack entries clamp to their size.
    std::int32_t Seek(std::int32_t offset, int origin);
    std::uint32_t GetSize();

    // Mode 1: true when every write succeeded and the file now stands under
    // its name; closes the stream either way. False in other modes.
    bool Commit();
    // Closes the stream; in mode 1 without Commit the written data is dropped.
    void Close();

    // The next line into `buffer` (NUL-terminated, never past its end):
    // trim mode 0 removes trailing tabs, blanks, CR and LF; 1 also skips
    // leading tabs and blanks; 2 keeps the line as read, line feed included.
    // At most maxLength characters when it is greater than 0, and never more
    // than the buffer holds; the rest of a longer line comes back as the next
    // line (a buffer without room for a character skips it). Returns the
    // length, or -1 at the end of the file.
    // Reads ahead: do not mix with Read on one stream.
    int ReadLine(std::span<char> buffer, int trimMode, int maxLength = 0);
    // True when the last ReadLine stopped at its limit before the line's end.
    bool LineWasCut() const { return lineCut_; }

    // Mode 2: a POSIX file descriptor positioned at the first byte of the
    // data, GetSize bytes long. The stream keeps ownership; -1 otherwise.
    int GetHandle() const;

private:
    void OpenForRead(const char* path);
    void OpenForWrite(const char* path);
    void OpenRawHandle(const char* path);
    bool RefillLineBuffer();
    void SkipRestOfLine();

    WinFile file_;
    AtomicFile writer_;
    int entry_ = -1; // the open pack entry of a from-pack stream
    int mode_ = kFileRead;
    bool open_ = false;
    bool fromPack_ = false;
    std::uint32_t recordedSize_ = 0;
    std::unique_ptr<char[]> lineBuffer_;
    std::int32_t lineFill_ = 0;
    std::int32_t linePosition_ = 0;
    bool lineCut_ = false;
};

// True when a mounted pack holds the path or the disk file can be opened for reading.
bool FileExists(const char* path);
