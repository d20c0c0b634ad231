/*
 * Reads and writes a container file laid out as header, element data, a directory of names and
 * chunk records, and a last 32-bit word giving the directory's offset. Opening for reading checks
 * the directory and keeps it in memory, so lookups touch no file; FindChunk and FindNextChunk pick
 * the current chunk, and element calls fetch its bytes, small ones through one shared read-ahead
 * window. Writing runs BeginChunk, AddElement, EndChunk per chunk and WriteDirectory last. Write
 * failures are latched, so WriteDirectory reports a failure from any earlier step.
 */
#include "foundation/ChunkFile.h"

#include "foundation/FileStream.h"
#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <span>

namespace {

constexpr std::uint32_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kMaxSeek = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kMaxElements = std::numeric_limits<std::int32_t>::max();
// A power of two: a cache line.
constexpr std::uint32_t kWindowAlignment = 64;
// Elements of this size or more are read straight into the caller's buffer.
constexpr std::uint32_t kReadInPlaceSize = 64 << 10;
// Header, name-table head, chunk-table head and trailing offset.
constexpr std::uint32_t kMinFileSize = kChunkFileHeaderSize + 12 + 8 + 4;

std::uint32_t LoadU32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

void StoreU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads little-endian fields from a block; every read is bounds-checked.
class BlockReader {
public:
    explicit BlockReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool U32(std::uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = LoadU32(data_.data() + position_);
        position_ += 4;
        return true;
    }
    bool Bytes(std::size_t n, std::span<const std::uint8_t>& out)
    {
        // Comparing with what remains, rather than adding n to the position, cannot overflow for a
        // huge n taken from the file.
        if (Remaining() < n)
            return false;
        out = data_.subspan(position_, n);
        position_ += n;
        return true;
    }
    std::size_t Remaining() const { return data_.size() - position_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

bool ReadNames(BlockReader& in, std::vector<std::string>& names)
{
    std::uint32_t tag = 0, byteCount = 0, count = 0;
    std::span<const std::uint8_t> block;
    if (!in.U32(tag) || tag != kChunkNameTableTag || !in.U32(byteCount) || !in.U32(count) || !in.Bytes(byteCount, block))
        return false;
    // A name takes at least one byte for its terminator, so byteCount caps the reservation when a
    // damaged count is huge.
    names.reserve(std::min(count, byteCount));
    std::size_t position = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        const auto* start = block.data() + position;
        // Once the block is used up the search length is 0 and memchr returns null, so a count
        // larger than the names present fails.
        const auto* nul = static_cast<const std::uint8_t*>(std::memchr(start, 0, block.size() - position));
        if (!nul)
            return false;
        names.emplace_back(reinterpret_cast<const char*>(start), nul - start);
        position = static_cast<std::size_t>(nul - block.data()) + 1;
    }
    return true;
}

// The sizes of `count` elements, as the offsets of their starts and then of
// their end, appended to the bounds; `total` is their sum.
bool ReadElementBounds(BlockReader& in, std::uint32_t count, std::vector<std::uint32_t>& bounds, std::uint64_t& total)
{
    std::span<const std::uint8_t> sizes;
    // Dividing avoids overflow of count * 4 where size_t has 32 bits.
    if (in.Remaining() / 4 < count || !in.Bytes(std::size_t{count} * 4, sizes))
        return false;
    const std::size_t first = bounds.size();
    // One bound more than elements: sizes 3, 5, 2 become 0, 3, 8, 10, and element 1 has size 8 - 3
    // = 5.
    bounds.resize(first + count + 1);
    std::uint32_t* bound = bounds.data() + first;
    bound[0] = 0;
    total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        total += LoadU32(sizes.data() + std::size_t{i} * 4);
        // A saturated bound is never used, since ReadRecord then rejects the record by its 64-bit
        // total.
        bound[i + 1] = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, kMaxOffset));
    }
    return true;
}

// One record and its size list; checks that its elements lie in the chunk data.
bool ReadRecord(BlockReader& in, std::uint32_t nameCount, std::uint32_t dataEnd, ChunkRecord& record,
                std::vector<std::uint32_t>& bounds)
{
    std::span<const std::uint8_t> head;
    if (!in.Bytes(kChunkRecordSize, head))
        return false;
    record.nameIndex = LoadU32(head.data());
    record.id = static_cast<std::int32_t>(LoadU32(head.data() + 4));
    // Bytes 8 to 10 and the last four of the record are not examined; WriteDirectory fills them
    // with zeros.
    record.variableSize = head[11];
    record.dataOffset = LoadU32(head.data() + 12);
    record.elementCount = LoadU32(head.data() + 16);
    record.firstElement = bounds.size();
    // Checking nameIndex here lets later lookups index names_ without a test, and the count limit
    // lets counts be cast to int.
    if (record.nameIndex >= nameCount || record.variableSize > 1 || record.elementCount > kMaxElements)
        return false;

    std::uint64_t total = 0;
    if (record.variableSize == 0) {
        if (!in.U32(record.elementSize))
            return false;
        total = std::uint64_t{record.elementSize} * record.elementCount;
    } else if (!ReadElementBounds(in, record.elementCount, bounds, total)) {
        return false;
    }
    // dataOffset is compared with dataEnd first, because the subtraction would wrap otherwise.
    return record.dataOffset >= kChunkFileHeaderSize && record.dataOffset <= dataEnd &&
           total <= dataEnd - record.dataOffset;
}

} // namespace

// Order plays no part in the sum: in ASCII "ab" and "ba" both give 97 + 98 = 195. It serves as a
// quick filter before the full comparison in Matches. The signed cast makes the result independent
// of whether plain char is signed.
std::int32_t HashChunkName(const char* text, int* length)
{
    std::int32_t sum = 0;
    int n = 0;
    for (; text && text[n]; ++n)
        sum += static_cast<signed char>(text[n]);
    if (length)
        *length = n;
    return sum;
}

ChunkFile::ChunkFile(const char* fileName, int mode) : fileName_(fileName ? fileName : "")
{
    if (!fileName || (mode != kChunkFileRead && mode != kChunkFileWrite))
        return;
    // Cleared so that an old error code is not reported as the reason for this open failing.
    errno = 0;
    stream_ = std::make_unique<FileStream>(fileName, mode == kChunkFileRead ? kFileRead : kFileWrite);
    bool ok = stream_->IsOpen();
    if (!ok && mode == kChunkFileWrite)
        NoteWriteFailure(errno);
    if (ok && mode == kChunkFileRead) {
        ok = ReadDirectory();
    } else if (ok) {
        WriteHeader();
        ok = !writeFailed_;
    }
    // mode_ takes the requested mode only once the directory has been read or the header written;
    // a failure drops the stream.
    if (ok)
        mode_ = mode;
    else
        stream_.reset();
}

// Finishes a file whose writer did not call WriteDirectory. The result is dropped here, so a
// caller that needs to know whether the file was completed calls WriteDirectory itself.
ChunkFile::~ChunkFile()
{
    if (mode_ == kChunkFileWrite && !directoryWritten_)
        WriteDirectory();
}

// Does not write the directory, and the closed mode also stops the destructor from writing it, so
// a writer must call WriteDirectory before this.
void ChunkFile::Close()
{
    stream_.reset();
    fileName_.clear();
    mode_ = kChunkFileClosed;
}

// Reading the directory

bool ChunkFile::ReadExact(void* buffer, std::uint32_t n)
{
    return stream_->Read(buffer, n) == n;
}

bool ChunkFile::Seek(std::uint32_t offset)
{
    return offset <= kMaxSeek && stream_->Seek(static_cast<std::int32_t>(offset), 0) == static_cast<std::int32_t>(offset);
}

// Parses into local containers and moves them into the members at the very end, so every failure
// leaves the members as they were.
bool ChunkFile::ReadDirectory()
{
    std::uint32_t fileSize = stream_->GetSize();
    char magic[kChunkFileMagicSize];
    std::uint8_t word[4];
    if (fileSize < kMinFileSize || !Seek(0) || !ReadExact(magic, sizeof magic) ||
        std::memcmp(magic, kChunkFileMagic, sizeof magic) != 0)
        return false;
    if (!Seek(fileSize - 4) || !ReadExact(word, 4))
        return false;
    std::uint32_t directory = LoadU32(word);
    if (directory < kChunkFileHeaderSize || directory > fileSize - 4 || !Seek(directory))
        return false;

    const std::uint32_t blockSize = fileSize - 4 - directory;
    auto block = std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
    if (!ReadExact(block.get(), blockSize))
        return false;
    BlockReader in({block.get(), blockSize});
    std::vector<std::string> names;
    std::uint32_t tableBytes = 0, chunkCount = 0;
    std::span<const std::uint8_t> table;
    if (!ReadNames(in, names) || !in.U32(tableBytes) || !in.U32(chunkCount) || !in.Bytes(tableBytes, table))
        return false;

    BlockReader tableIn(table);
    std::vector<ChunkRecord> records;
    // The reservation is limited by what the table could hold at one record and one size per
    // chunk; a chunk with an empty size list takes less, and the vector then grows.
    records.reserve(std::min<std::uint32_t>(chunkCount, tableBytes / (kChunkRecordSize + 4)));
    // Each bound but the last of a chunk comes from a size of 4 bytes in the
    // table, and the last from its 24-byte record.
    std::vector<std::uint32_t> bounds;
    bounds.reserve(tableBytes / 4);
    for (std::uint32_t i = 0; i < chunkCount; ++i) {
        ChunkRecord& record = records.emplace_back();
        if (!ReadRecord(tableIn, static_cast<std::uint32_t>(names.size()), directory, record, bounds))
            return false;
    }

    names_.clear();
    for (std::string& text : names) {
        // The sum is taken before the string is moved away.
        std::int32_t sum = HashChunkName(text.c_str());
        names_.push_back({std::move(text), sum});
    }
    records_ = std::move(records);
    elementBounds_ = std::move(bounds);
    directoryOffset_ = directory;
    // Forces a seek before the first element read.
    streamPosition_ = kUnknownPosition;
    current_ = -1;
    return true;
}

// Lookup

bool ChunkFile::Matches(const ChunkRecord& record, const char* name, std::int32_t sum, std::int32_t id) const
{
    const NameEntry& entry = names_[record.nameIndex];
    return entry.sum == sum && _stricmp(entry.text.c_str(), name) == 0 && (id == -1 || id == record.id);
}

int ChunkFile::FindFrom(int start, const char* name, std::int32_t id) const
{
    std::int32_t sum = HashChunkName(name);
    for (int i = std::max(start, 0); i < static_cast<int>(records_.size()); ++i)
        if (Matches(records_[i], name, sum, id))
            return i;
    return -1;
}

int ChunkFile::CountChunks(const char* name, std::int32_t id) const
{
    if (!name)
        return 0;
    std::int32_t sum = HashChunkName(name);
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [&](const ChunkRecord& r) { return Matches(r, name, sum, id); }));
}

std::uint64_t ChunkFile::GetTotalDataSize(const char* name, std::int32_t id) const
{
    std::uint64_t total = 0;
    if (!name)
        return total;
    std::int32_t sum = HashChunkName(name);
    for (const ChunkRecord& r : records_) {
        if (Matches(r, name, sum, id))
            total += DataSize(r);
    }
    return total;
}

// Restarts element iteration and stores the filter that FindNextChunk will go on with. A null name
// selects the first chunk whatever its id.
bool ChunkFile::FindChunk(const char* name, std::int32_t id, int iterationMode)
{
    cursor_ = 0;
    filterId_ = id;
    iterationMode_ = iterationMode;
    if (!name)
        current_ = records_.empty() ? -1 : 0;
    else
        current_ = FindFrom(0, name, id);
    return current_ >= 0;
}

const ChunkRecord* ChunkFile::FindChunkFrom(int* index, const char* name, std::int32_t id, int start) const
{
    int found = -1;
    if (!name)
        found = records_.empty() ? -1 : 0;
    else
        found = FindFrom(start, name, id);
    if (found < 0)
        return nullptr;
    if (index)
        *index = found;
    return &records_[found];
}

// At the end of the matches the name modes leave the current chunk where it was, whereas
// kIterateAll deselects it, so a further call then returns false at once.
bool ChunkFile::FindNextChunk()
{
    cursor_ = 0;
    if (current_ < 0)
        return false;
    const char* name = names_[records_[current_].nameIndex].text.c_str();
    int next = -1;
    switch (iterationMode_) {
    case kIterateSameNameAndId:
        // Uses the id given to FindChunk, not the current record's, so a search begun with -1
        // keeps accepting any id.
        next = FindFrom(current_ + 1, name, filterId_);
        break;
    case kIterateSameName:
        next = FindFrom(current_ + 1, name, -1);
        break;
    case kIterateAll:
        current_ = current_ + 1 < static_cast<int>(records_.size()) ? current_ + 1 : -1;
        return current_ >= 0;
    default:
        return false;
    }
    if (next >= 0)
        current_ = next;
    return next >= 0;
}

const ChunkRecord* ChunkFile::Current() const
{
    return current_ >= 0 ? &records_[current_] : nullptr;
}

const char* ChunkFile::GetChunkName() const
{
    const ChunkRecord* record = Current();
    return record ? names_[record->nameIndex].text.c_str() : nullptr;
}

std::int32_t ChunkFile::GetChunkId() const
{
    const ChunkRecord* record = Current();
    return record ? record->id : -1;
}

int ChunkFile::GetElementCount() const
{
    const ChunkRecord* record = Current();
    return record ? static_cast<int>(record->elementCount) : 0;
}

// Single gate for element access: null when no chunk is selected or i is out of range, which lets
// ElementSize and ElementOffset index unchecked.
const ChunkRecord* ChunkFile::CurrentWithElement(int i) const
{
    const ChunkRecord* record = Current();
    return record && i >= 0 && i < static_cast<int>(record->elementCount) ? record : nullptr;
}

std::uint32_t ChunkFile::ElementSize(const ChunkRecord& record, int i) const
{
    if (!record.variableSize)
        return record.elementSize;
    const std::uint32_t* bound = elementBounds_.data() + record.firstElement + i;
    return bound[1] - bound[0];
}

std::uint32_t ChunkFile::GetElementSize(int i) const
{
    const ChunkRecord* record = CurrentWithElement(i);
    return record ? ElementSize(*record, i) : 0;
}

// Within 32 bits: the directory was read only when every element lies before it.
std::uint32_t ChunkFile::ElementOffset(const ChunkRecord& record, int i) const
{
    const std::uint32_t relative = record.variableSize ? elementBounds_[record.firstElement + i]
                                                       : record.elementSize * static_cast<std::uint32_t>(i);
    return record.dataOffset + relative;
}

std::uint64_t ChunkFile::DataSize(const ChunkRecord& record) const
{
    if (!record.variableSize)
        return std::uint64_t{record.elementSize} * record.elementCount;
    return elementBounds_[record.firstElement + record.elementCount];
}

// Element reads

std::uint32_t ChunkFile::ReadFrom(std::uint32_t offset, void* buffer, std::uint32_t n)
{
    // Seeks only when the stream is not already at the offset, so consecutive reads run without
    // seeks. After a short read the position is still known, as offset plus what arrived.
    if (offset != streamPosition_ && !Seek(offset)) {
        streamPosition_ = kUnknownPosition;
        return 0;
    }
    std::uint32_t got = stream_->Read(buffer, n);
    streamPosition_ = offset + got;
    return got;
}

bool ChunkFile::InWindow(std::uint32_t offset, std::uint32_t n) const
{
    return offset >= readAheadStart_ && std::uint64_t{offset} + n <= std::uint64_t{readAheadStart_} + readAheadSize_;
}

// The returned pointer is good until the next refill, which moves or replaces the buffer's
// contents.
const std::uint8_t* ChunkFile::WindowAt(const ChunkRecord& record, int i, std::uint32_t n)
{
    const std::uint32_t offset = ElementOffset(record, i);
    if (InWindow(offset, n))
        return window_ + (offset - readAheadStart_);
    return RefillWindow(offset, n, ReadAheadEnd(record, i));
}

// Tells a refill how far reading on is useful. It stops at the next element of kReadInPlaceSize or
// more, since ReadAt reads such an element into the caller's buffer and buffering its start would
// be wasted.
std::uint32_t ChunkFile::ReadAheadEnd(const ChunkRecord& record, int i) const
{
    const int count = static_cast<int>(record.elementCount);
    if (!record.variableSize)
        return record.elementSize >= kReadInPlaceSize && i + 1 < count ? ElementOffset(record, i + 1)
                                                                         : directoryOffset_;
    // Elements beyond the widest window cannot be read ahead anyway.
    const std::uint64_t reach = std::uint64_t{ElementOffset(record, i)} + kChunkReadAheadSize;
    for (int next = i + 1; next < count && ElementOffset(record, next) < reach; ++next)
        if (ElementSize(record, next) >= kReadInPlaceSize)
            return ElementOffset(record, next);
    return directoryOffset_;
}

// Small elements are copied from the read-ahead window. A refill keeps the
// part of the element that the window holds and reads on from where the
// stream stands, so a walk over a chunk costs one read per window and no
// seeks. A short read keeps what arrived: only elements past it fail.
//
// The window starts at an aligned file offset in an aligned buffer, so that
// the bytes read land at the alignment they have in the file's pages, which
// the system copies fastest.
const std::uint8_t* ChunkFile::RefillWindow(std::uint32_t offset, std::uint32_t n, std::uint32_t end)
{
    // If the window holds 0 to 1023 and a 100-byte element starts at 1000, start is 960 and lead
    // 40; the 64 bytes from 960 are kept, and reading resumes at 1024, where the stream already
    // stands.
    const std::uint32_t start = offset - offset % kWindowAlignment;
    const std::uint32_t lead = offset - start;
    const std::uint64_t windowEnd = std::uint64_t{readAheadStart_} + readAheadSize_;
    std::uint32_t kept = 0;
    const std::uint8_t* keptBytes = nullptr;
    if (start >= readAheadStart_ && start < windowEnd) {
        kept = static_cast<std::uint32_t>(windowEnd - start);
        keptBytes = window_ + (start - readAheadStart_);
    }
    // No more room than the chunk data needs. A larger element widens the
    // window to its size; it never narrows, so the kept tail fits in it.
    const std::uint32_t capacity = std::max(lead + n, std::min(kChunkReadAheadSize, directoryOffset_ - start));
    if (windowCapacity_ < capacity) {
        auto wider = std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t{capacity} + kWindowAlignment - 1);
        // Negating the address and masking gives the distance to the next multiple of 64: an
        // address 16 past one yields 48. The 63 spare bytes allocated above leave room for the
        // largest shift.
        std::uint8_t* aligned = wider.get() + (-reinterpret_cast<std::uintptr_t>(wider.get()) & (kWindowAlignment - 1));
        if (kept)
            std::memcpy(aligned, keptBytes, kept);
        // Comes after the copy, because keptBytes points into the buffer released here.
        readAhead_ = std::move(wider);
        window_ = aligned;
        windowCapacity_ = capacity;
    } else if (kept) {
        std::memmove(window_, keptBytes, kept);
    }
    // At least the whole element is wanted, then as much up to end as the capacity takes.
    const std::uint32_t want = std::min(windowCapacity_, std::max(end, offset + n) - start);
    readAheadStart_ = start;
    readAheadSize_ = kept + ReadFrom(start + kept, window_ + kept, want - kept);
    return readAheadSize_ < lead + n ? nullptr : window_ + lead;
}

bool ChunkFile::ReadAt(const ChunkRecord& record, int i, void* buffer, std::uint32_t n)
{
    const std::uint32_t offset = ElementOffset(record, i);
    // A large element skips the window unless it is already there. n is the requested length, so a
    // small prefix of a large element still goes through the window.
    if (n >= kReadInPlaceSize && !InWindow(offset, n))
        return ReadFrom(offset, buffer, n) == n;
    const std::uint8_t* bytes = WindowAt(record, i, n);
    if (!bytes)
        return false;
    std::memcpy(buffer, bytes, n);
    return true;
}

// The view points into the window, so the next call that refills it makes the bytes stale. An
// empty element succeeds with an empty span, and a failure also leaves the span empty, so the
// return value tells them apart.
bool ChunkFile::ViewElement(int i, std::span<const std::uint8_t>& bytes)
{
    bytes = {};
    const ChunkRecord* record = CurrentWithElement(i);
    if (!record)
        return false;
    const std::uint32_t n = ElementSize(*record, i);
    if (n == 0)
        return true;
    const std::uint8_t* start = WindowAt(*record, i, n);
    if (!start)
        return false;
    bytes = {start, n};
    return true;
}

bool ChunkFile::ViewNextElement(std::span<const std::uint8_t>& bytes)
{
    if (!ViewElement(cursor_, bytes))
        return false;
    // Moves on only after success, so a failed call can be repeated for the same element.
    ++cursor_;
    return true;
}

// Copies at most capacity bytes and zeroes the rest, also on failure. A 10-byte element in a
// 16-byte buffer leaves 6 zeros; with capacity 4 the first 4 bytes are copied and the call still
// succeeds.
bool ChunkFile::ReadElement(int i, void* buffer, std::size_t capacity)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t filled = 0;
    bool ok = false;
    if (const ChunkRecord* record = CurrentWithElement(i)) {
        auto n = static_cast<std::uint32_t>(std::min<std::size_t>(ElementSize(*record, i), capacity));
        ok = n == 0 || ReadAt(*record, i, out, n);
        filled = ok ? n : 0;
    }
    if (out && capacity > filled)
        std::memset(out + filled, 0, capacity - filled);
    return ok;
}

bool ChunkFile::ReadNextElement(void* buffer, std::size_t capacity)
{
    if (!ReadElement(cursor_, buffer, capacity))
        return false;
    ++cursor_;
    return true;
}

// Null means either an empty element or a failure: *byteCount becomes 0 for the empty one and is
// left untouched on failure.
std::unique_ptr<std::uint8_t[]> ChunkFile::ReadElementAlloc(int i, std::uint32_t* byteCount)
{
    const ChunkRecord* record = CurrentWithElement(i);
    if (!record)
        return nullptr;
    std::uint32_t size = ElementSize(*record, i);
    if (size == 0) {
        if (byteCount)
            *byteCount = 0;
        return nullptr;
    }
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (!ReadElement(i, data.get(), size))
        return nullptr;
    if (byteCount)
        *byteCount = size;
    return data;
}

// Writing

std::span<const std::uint32_t> ChunkFile::WrittenSizes(const ChunkRecord& record) const
{
    // A fixed-size chunk stores one size, viewed inside the record itself, so the record must
    // outlive the span.
    if (!record.variableSize)
        return {&record.elementSize, 1};
    return {writtenSizes_.data() + record.firstElement, record.elementCount};
}

bool ChunkFile::Write(const void* data, std::uint32_t n)
{
    errno = 0;
    if (stream_->Write(data, n) == n)
        return true;
    NoteWriteFailure(errno);
    return false;
}

void ChunkFile::NoteWriteFailure(int error)
{
    writeFailed_ = true;
    if (writeFailure_.empty())
        writeFailure_ = error ? std::strerror(error) : "unknown error";
}

void ChunkFile::WriteU32(std::uint32_t value)
{
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    Write(bytes, 4);
}

void ChunkFile::WriteHeader()
{
    Write(kChunkFileMagic, kChunkFileMagicSize);
    WriteU32(kChunkFileVersion);
    dataEnd_ = kChunkFileHeaderSize;
}

bool ChunkFile::BeginChunk(const char* name, std::int32_t id)
{
    if (mode_ != kChunkFileWrite || directoryWritten_ || !name)
        return false;
    if (open_)
        EndChunk();
    open_.emplace();
    open_->nameIndex = static_cast<std::uint32_t>(nameList_.Add(name));
    open_->id = id;
    // A clamped offset never reaches the file: dataEnd_ keeps the true value and EndChunk refuses
    // to write past kMaxOffset.
    open_->dataOffset = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataEnd_, kMaxOffset));
    open_->firstElement = writtenSizes_.size();
    return true;
}

void ChunkFile::AddElement(const void* data, std::uint32_t byteCount)
{
    if (!open_)
        return;
    if (!data && byteCount > 0) {
        // Latches a failure for the whole file, as a void method has no other way to report it.
        NoteWriteFailure(EINVAL);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    pendingBytes_.insert(pendingBytes_.end(), bytes, bytes + byteCount);
    writtenSizes_.push_back(byteCount);
}

bool ChunkFile::EndChunk()
{
    if (mode_ == kChunkFileRead) {
        current_ = -1;
        return true;
    }
    if (!open_)
        return false;
    ChunkRecord record = *open_;
    open_.reset();
    const auto sizes = std::span(writtenSizes_).subspan(record.firstElement);
    std::size_t count = sizes.size();
    record.elementCount = static_cast<std::uint32_t>(std::min<std::size_t>(count, kMaxElements));
    // Sizes 8, 8, 8 make a fixed-size chunk that stores 8 once and drops the list; 8, 4 needs the
    // full list.
    record.variableSize = std::any_of(sizes.begin(), sizes.end(), [&](std::uint32_t n) { return n != sizes[0]; });
    if (record.variableSize == 0) {
        record.elementSize = sizes.empty() ? 0 : sizes[0];
        writtenSizes_.resize(record.firstElement);
    }
    // Grows even if nothing is written, so after passing the 32-bit limit every later chunk fails
    // as well.
    dataEnd_ += pendingBytes_.size();
    // Offsets past 32 bits and counts that readers refuse cannot be written.
    bool ok = dataEnd_ <= kMaxOffset && count <= kMaxElements;
    if (ok)
        ok = Write(pendingBytes_.data(), static_cast<std::uint32_t>(pendingBytes_.size()));
    else
        NoteWriteFailure(EFBIG);
    finished_.push_back(record);
    pendingBytes_ = {};
    return ok;
}

// Lays out the directory in the order ReadDirectory parses it: name table, chunk table, then the
// offset where the directory starts.
bool ChunkFile::WriteDirectory()
{
    if (mode_ != kChunkFileWrite || directoryWritten_)
        return false;
    if (open_)
        EndChunk();

    std::vector<std::uint8_t> out;
    std::uint64_t nameBytes = 0;
    for (int i = 0; i < nameList_.GetCount(); ++i)
        nameBytes += static_cast<std::uint64_t>(nameList_.LengthAt(i)) + 1;
    StoreU32(out, kChunkNameTableTag);
    StoreU32(out, static_cast<std::uint32_t>(nameBytes));
    StoreU32(out, static_cast<std::uint32_t>(nameList_.GetCount()));
    for (int i = 0; i < nameList_.GetCount(); ++i) {
        const char* name = nameList_.GetAt(i);
        out.insert(out.end(), name, name + std::strlen(name) + 1);
    }

    std::uint64_t tableBytes = 0;
    // A fixed-size chunk adds 24 + 4 = 28 bytes, one with three differing sizes 24 + 12 = 36.
    for (const ChunkRecord& r : finished_)
        tableBytes += kChunkRecordSize + 4 * std::uint64_t{WrittenSizes(r).size()};
    StoreU32(out, static_cast<std::uint32_t>(tableBytes));
    StoreU32(out, static_cast<std::uint32_t>(finished_.size()));
    for (const ChunkRecord& r : finished_) {
        StoreU32(out, r.nameIndex);
        StoreU32(out, static_cast<std::uint32_t>(r.id));
        out.insert(out.end(), {0, 0, 0, r.variableSize});
        StoreU32(out, r.dataOffset);
        StoreU32(out, r.elementCount);
        StoreU32(out, 0);
        for (std::uint32_t size : WrittenSizes(r))
            StoreU32(out, size);
    }
    StoreU32(out, static_cast<std::uint32_t>(dataEnd_));

    // The narrowing casts above may have cut these values, but then nothing of the buffer is
    // written.
    if (tableBytes > kMaxOffset || dataEnd_ + out.size() > kMaxOffset)
        NoteWriteFailure(EFBIG);
    else
        Write(out.data(), static_cast<std::uint32_t>(out.size()));
    finished_.clear();
    writtenSizes_.clear();
    // Set on failure too, so neither the destructor nor another call tries again and BeginChunk
    // refuses new chunks.
    directoryWritten_ = true;
    // Any failure since opening ends here: the stream is closed without Commit.
    if (writeFailed_) {
        stream_->Close();
        return false;
    }
    errno = 0;
    if (stream_->Commit())
        return true;
    NoteWriteFailure(errno);
    return false;
}
