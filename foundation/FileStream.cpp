/*
 * One stream object over three back ends: a disk file, an entry of a mounted pack, or an atomic
 * writer. The constructor picks one by mode and sets open_ only on success; the data methods test
 * open_ and the mode first, so a failed stream yields zeros instead of touching a back end.
 * fromPack_ then routes reading, seeking, sizing and closing to the pack system through entry_.
 * ReadLine sits on top of Read with its own read-ahead buffer.
 */
#include "foundation/FileStream.h"

#include "foundation/PackFileSystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unistd.h>

FileStream::FileStream(const char* path, int mode) : mode_(mode)
{
    // A null path or an unknown mode leaves the stream closed, which the caller sees through
    // IsOpen.
    if (!path)
        return;
    switch (mode) {
    case kFileRead: OpenForRead(path); break;
    case kFileWrite: OpenForWrite(path); break;
    case kFileRawHandle: OpenRawHandle(path); break;
    default: break;
    }
}

FileStream::~FileStream()
{
    Close();
}

void FileStream::OpenForRead(const char* path)
{
    PackFileSystem& packs = GetPackFileSystem();
    bool packFirst = false;
    bool inPack = packs.FindEntry(path, &packFirst);
    // An entry flagged pack-first keeps the disk from being tried at all; an unflagged one is used
    // only after the disk open has failed.
    if (!inPack || !packFirst) {
        file_ = WinFile::OpenForReading(path);
        open_ = file_.IsOpen();
    }
    if (!open_ && inPack) {
        entry_ = packs.OpenEntry(path, 0);
        open_ = fromPack_ = entry_ >= 0;
    }
}

void FileStream::OpenForWrite(const char* path)
{
    open_ = writer_.Open(path);
}

void FileStream::OpenRawHandle(const char* path)
{
    PackFileSystem& packs = GetPackFileSystem();
    bool packFirst = false;
    bool inPack = packs.FindEntry(path, &packFirst);
    if (!inPack || !packFirst)
        file_ = WinFile::OpenForReading(path);
    if (!file_.IsOpen() && inPack) {
        // The pack hands over a descriptor that file_ then holds, along with the entry's size.
        // fromPack_ stays false, so Close releases the file and no pack entry.
        file_ = WinFile(packs.OpenRawHandle(path, &recordedSize_));
        open_ = file_.IsOpen();
        return;
    }
    std::int64_t size = file_.Size();
    if (size < 0) {
        file_.Close();
        return;
    }
    recordedSize_ = static_cast<std::uint32_t>(size);
    open_ = true;
}

std::uint32_t FileStream::Read(void* buffer, std::uint32_t n)
{
    if (!open_ || mode_ != kFileRead)
        return 0;
    if (fromPack_) {
        // The pack call counts in int, so larger requests are capped at INT32_MAX, and a negative
        // result becomes 0.
        int got = GetPackFileSystem().ReadEntry(entry_, buffer, static_cast<int>(std::min<std::uint32_t>(n, INT32_MAX)));
        return got > 0 ? static_cast<std::uint32_t>(got) : 0;
    }
    return static_cast<std::uint32_t>(file_.Read(buffer, n));
}

std::uint32_t FileStream::Write(const void* buffer, std::uint32_t n)
{
    if (!open_ || mode_ != kFileWrite)
        return 0;
    return static_cast<std::uint32_t>(writer_.Write(buffer, n));
}

std::int32_t FileStream::Seek(std::int32_t offset, int origin)
{
    if (!open_ || mode_ != kFileRead)
        return 0;
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // This check guards the table index and gives pack and disk streams the same answer to a bad
    // origin.
    if (origin < 0 || origin > 2)
        return -1;
    if (fromPack_)
        return GetPackFileSystem().SeekEntry(entry_, offset, origin);
    return static_cast<std::int32_t>(file_.Seek(offset, kWhence[origin]));
}

std::uint32_t FileStream::GetSize()
{
    if (!open_)
        return 0;
    if (fromPack_)
        return static_cast<std::uint32_t>(std::max(GetPackFileSystem().GetEntrySize(entry_), 0));
    // The recorded size is used because a descriptor from a pack need not stand for a file of the
    // entry's length.
    if (mode_ == kFileRawHandle)
        return recordedSize_;
    std::int64_t size = mode_ == kFileWrite ? writer_.Size() : file_.Size();
    return size < 0 ? 0 : static_cast<std::uint32_t>(size);
}

bool FileStream::Commit()
{
    if (!open_ || mode_ != kFileWrite)
        return false;
    // Clearing open_ first means that the destructor's Close returns early and does not discard
    // what was just committed, whatever the result.
    open_ = false;
    return writer_.Commit();
}

void FileStream::Close()
{
    if (!open_)
        return;
    writer_.Discard();
    file_.Close();
    if (fromPack_)
        GetPackFileSystem().CloseEntry(entry_);
    entry_ = -1;
    open_ = fromPack_ = false;
}

int FileStream::GetHandle() const
{
    return open_ && mode_ == kFileRawHandle ? file_.Descriptor() : -1;
}

bool FileStream::RefillLineBuffer()
{
    // Read gives 0 for a closed stream or another mode, so ReadLine reports those as the end of
    // the file too.
    lineFill_ = static_cast<std::int32_t>(Read(lineBuffer_.get(), kLineBufferSize));
    linePosition_ = 0;
    return lineFill_ > 0;
}

void FileStream::SkipRestOfLine()
{
    for (;;) {
        if (linePosition_ >= lineFill_ && !RefillLineBuffer())
            return;
        if (lineBuffer_[linePosition_++] == '\n')
            return;
    }
}

int FileStream::ReadLine(std::span<char> buffer, int trimMode, int maxLength)
{
    if (buffer.empty())
        return -1;
    if (!lineBuffer_)
        lineBuffer_ = std::make_unique<char[]>(kLineBufferSize);
    if (linePosition_ >= lineFill_ && !RefillLineBuffer())
        return -1;

    // One place is kept for the terminating NUL. The limit counts characters before trailing ones
    // are trimmed, but not leading blanks skipped in mode 1.
    std::size_t limit = buffer.size() - 1;
    if (maxLength > 0 && static_cast<std::size_t>(maxLength) < limit)
        limit = static_cast<std::size_t>(maxLength);
    std::size_t length = 0;
    lineCut_ = false;
    bool skipLeading = trimMode == 1;
    for (;;) {
        // The file may end without a line feed; what was gathered so far is still returned as a
        // line.
        if (linePosition_ >= lineFill_ && !RefillLineBuffer())
            break;
        char c = lineBuffer_[linePosition_];
        if (skipLeading && (c == ' ' || c == '\t')) {
            ++linePosition_;
            continue;
        }
        skipLeading = false;
        // The character has not been consumed yet, so it opens the next call. With a 4-byte
        // buffer, "abcde" and a line feed come back as "abc" with lineCut_ set, then as "de".
        if (length == limit) {
            // The rest comes back as the next line; without room for a
            // single character it is skipped, so that reading moves on.
            if (length == 0)
                SkipRestOfLine();
            else
                lineCut_ = true;
            break;
        }
        ++linePosition_;
        buffer[length++] = c;
        if (c == '\n')
            break;
    }
    if (trimMode != 2) {
        while (length > 0 && (buffer[length - 1] == ' ' || buffer[length - 1] == '\t' ||
                              buffer[length - 1] == '\r' || buffer[length - 1] == '\n'))
            --length;
    }
    buffer[length] = '\0';
    return static_cast<int>(length);
}

bool FileExists(const char* path)
{
    // The disk file is opened only when no pack holds the path.
    return path && (GetPackFileSystem().FindEntry(path, nullptr) || WinFile::OpenForReading(path).IsOpen());
}
