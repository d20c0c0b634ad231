#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/SortedStringList.h"

class FileStream;

enum ChunkFileMode : int {
    kChunkFileClosed = 0,
    kChunkFileRead = 1,
    kChunkFileWrite = 2,
};

// How FindNextChunk moves on from the current chunk.
enum ChunkIteration : int {
    kIterateNone = 0,
    kIterateSameNameAndId = 1, // same name, the id given to FindChunk (-1 any)
    kIterateSameName = 2,      // same name, any id
    kIterateAll = 3,           // every chunk in file order
};

inline constexpr char kChunkFileMagic[] = "<Brakmoor Chunk File>";
constexpr std::uint32_t kChunkFileMagicSize = 21;
constexpr std::uint32_t kChunkFileVersion = 1;
constexpr std::uint32_t kChunkFileHeaderSize = 25;
constexpr std::uint32_t kChunkNameTableTag = 0xCDD44DDC;
constexpr std::uint32_t kChunkRecordSize = 24;
// Chunk data a reader reads at a time for elements it copies or lends.
constexpr std::uint32_t kChunkReadAheadSize = 1 << 20;

struct ChunkRecord {
    std::uint32_t nameIndex = 0;
    std::int32_t id = -1;
    std::uint8_t variableSize = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t elementCount = 0;
    // Flag 0: the size of every element (0 without elements).
    std::uint32_t elementSize = 0;
    // Flag 1: where the chunk's entries begin in the reader's element bounds
    // or the writer's sizes.
    std::size_t firstElement = 0;
};

// Sum of the name's bytes as signed 8-bit values; optionally its length.
std::int32_t HashChunkName(const char* text, int* length = nullptr);

// The binary container of named chunks, each an id and a list of opaque
// elements. A file is opened either for reading or for writing; test
// GetMode right after construction (0 = unusable).
//
// Writing is sequential: BeginChunk, AddElement..., EndChunk, and at the end
// WriteDirectory, whose result tells whether the file was saved. The file is
// written atomically: it replaces the previous one only when every write
// succeeded.
class ChunkFile {
public:
    ChunkFile(const char* fileName, int mode);
    // In write mode finishes a file the caller left unfinished.
    ~ChunkFile();
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;

    int GetMode() const { return mode_; }
    const char* GetFileName() const { return fileName_.c_str(); }
    // Closes without writing a directory: a file being written is dropped.
    void Close();

    // Writing.
    // False after the directory was written.
    bool BeginChunk(const char* name, std::int32_t id);
    void AddElement(const void* data, std::uint32_t byteCount);
    // False when a write came up short or no chunk was open. In read mode it
    // only makes no chunk current.
    bool EndChunk();
    // Once only: ends an open chunk, writes the directory and puts the file
    // in place. True when the whole file was written and saved.
    bool WriteDirectory();
    // Why the file could not be opened for writing or written, as the system
    // gave it (the first failure); empty while nothing failed.
    const std::string& GetWriteFailure() const { return writeFailure_; }

    // Reading.
    int CountChunks(const char* name, std::int32_t id) const;
    std::uint64_t GetTotalDataSize(const char* name, std::int32_t id) const;
    // A null name finds the first chunk of the file.
    bool FindChunk(const char* name, std::int32_t id, int iterationMode);
    const ChunkRecord* FindChunkFrom(int* index, const char* name, std::int32_t id, int start) const;
    bool FindNextChunk();
    // Null and -1 when no chunk is current.
    const char* GetChunkName() const;
    std::int32_t GetChunkId() const;
    int GetElementCount() const;
    std::uint32_t GetElementSize(int i) const;
    std::uint32_t GetNextElementSize() const { return GetElementSize(cursor_); }
    // Copies at most `capacity` bytes of element i and zero-fills the rest of
    // the buffer. False without a current chunk, for a bad index or when the
    // read came up short.
    bool ReadElement(int i, void* buffer, std::size_t capacity);
    bool ReadNextElement(void* buffer, std::size_t capacity);
    // Element i in place: its bytes in the read-ahead window, valid until
    // the next read. False (bytes empty) as ReadElement.
    bool ViewElement(int i, std::span<const std::uint8_t>& bytes);
    bool ViewNextElement(std::span<const std::uint8_t>& bytes);
    void SkipElement() { ++cursor_; }
    bool AtEnd() const { return cursor_ >= GetElementCount(); }
    // Null (size untouched) without a current chunk or for a bad index or a
    // failed read; null with size 0 for an empty element.
    std::unique_ptr<std::uint8_t[]> ReadElementAlloc(int i, std::uint32_t* byteCount);

private:
    struct NameEntry {
        std::string text;
        std::int32_t sum;
    };

    bool ReadDirectory();
    bool ReadExact(void* buffer, std::uint32_t n);
    // The first n bytes of element i of the record.
    bool ReadAt(const ChunkRecord& record, int i, void* buffer, std::uint32_t n);
    bool InWindow(std::uint32_t offset, std::uint32_t n) const;
    // The first n bytes of element i in the read-ahead window, refilled (and
    // widened to n) as needed; null when the read came up short.
    const std::uint8_t* WindowAt(const ChunkRecord& record, int i, std::uint32_t n);
    // The window from the offset's aligned start, reading ahead up to `end`.
    const std::uint8_t* RefillWindow(std::uint32_t offset, std::uint32_t n, std::uint32_t end);
    // Where reading ahead from element i stops: at the record's next element
    // that a copy reads straight into its buffer, so that none of its bytes
    // is read twice; else at the directory.
    std::uint32_t ReadAheadEnd(const ChunkRecord& record, int i) const;
    // Bytes read at an offset, seeking only when the stream stands elsewhere.
    std::uint32_t ReadFrom(std::uint32_t offset, void* buffer, std::uint32_t n);
    bool Seek(std::uint32_t offset);
    void WriteHeader();
    bool Write(const void* data, std::uint32_t n);
    void NoteWriteFailure(int error);
    void WriteU32(std::uint32_t value);
    bool Matches(const ChunkRecord& record, const char* name, std::int32_t sum, std::int32_t id) const;
    int FindFrom(int start, const char* name, std::int32_t id) const;
    const ChunkRecord* Current() const;
    // The current chunk when it has an element i, else null.
    const ChunkRecord* CurrentWithElement(int i) const;
    std::uint32_t ElementSize(const ChunkRecord& record, int i) const;
    std::uint32_t ElementOffset(const ChunkRecord& record, int i) const;
    std::uint64_t DataSize(const ChunkRecord& record) const;
    std::span<const std::uint32_t> WrittenSizes(const ChunkRecord& record) const;

    int mode_ = kChunkFileClosed;
    std::string fileName_;
    std::unique_ptr<FileStream> stream_;

    std::vector<NameEntry> names_;
    std::vector<ChunkRecord> records_;
    // For each chunk of flag 1 in turn, the offset of each of its elements
    // from its data offset and then that of the end of its data.
    std::vector<std::uint32_t> elementBounds_;
    std::uint32_t directoryOffset_ = 0;
    // Chunk data read ahead, so that walking small elements costs few reads.
    std::unique_ptr<std::uint8_t[]> readAhead_;
    // The window's aligned bytes in readAhead_: readAheadSize_ of the file
    // from readAheadStart_ on, in room for windowCapacity_.
    std::uint8_t* window_ = nullptr;
    std::uint32_t windowCapacity_ = 0;
    std::uint32_t readAheadStart_ = 0;
    std::uint32_t readAheadSize_ = 0;
    // Where the stream stands after the last element read.
    static constexpr std::uint32_t kUnknownPosition = 0xFFFFFFFF;
    std::uint32_t streamPosition_ = kUnknownPosition;

    int current_ = -1;
    int cursor_ = 0;
    int iterationMode_ = kIterateNone;
    std::int32_t filterId_ = -1;

    std::uint64_t dataEnd_ = kChunkFileHeaderSize;
    SortedStringList nameList_{false, false};
    std::optional<ChunkRecord> open_;
    // The elements of the open chunk, back to back.
    std::vector<std::uint8_t> pendingBytes_;
    // The element sizes of the finished chunks of flag 1 and then of the open chunk.
    std::vector<std::uint32_t> writtenSizes_;
    std::vector<ChunkRecord> finished_;
    bool directoryWritten_ = false;
    bool writeFailed_ = false;
    std::string writeFailure_;
};
