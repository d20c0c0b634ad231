/*
 * Reads a pack archive's directory starting from the end of the file: the last four bytes give the
 * header's offset, the header gives the counts and byte sizes, and those locate the names and
 * entry records. ReadPackArchive drives the helpers, which decode little-endian fields, split the
 * packed names and fill in the entries with their block tables. Sizes and offsets are checked
 * against the file before data is read or allocated from them, which lets PackFileSystem use the
 * entries without repeating the checks.
 */
#include "foundation/PackArchive.h"

#include <cstring>

namespace {

std::uint32_t U32(const std::uint8_t* p)
{
    // The top byte is widened to unsigned first because, as an int, a value of 128 or more would
    // be shifted into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool ReadBlock(const WinFile& file, std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& bytes)
{
    bytes.resize(size);
    return file.ReadAt(bytes.data(), size, static_cast<std::int64_t>(offset)) == size;
}

// `count` NUL-terminated names packed in `bytes`; false when they do not fit.
bool SplitNames(const std::vector<std::uint8_t>& bytes, std::uint32_t count, std::vector<std::string>& names)
{
    names.clear();
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Names end at their NUL, so the bytes a, 0, b, c, 0 give "a" and "bc" for a count of 2,
        // while a count of 3 fails here. Bytes left after the last name are accepted.
        const void* nul = at < bytes.size() ? std::memchr(bytes.data() + at, 0, bytes.size() - at) : nullptr;
        if (!nul)
            return false;
        std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes.data());
        names.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), end - at);
        at = end + 1;
    }
    return true;
}

bool ReadBlockTable(const WinFile& file, PackEntry& entry)
{
    // Rounds up: 16,385 bytes of content need 2 blocks, and empty content needs none.
    auto count = static_cast<std::uint32_t>((std::uint64_t{entry.contentSize} + kPackBlockSize - 1) / kPackBlockSize);
    if (static_cast<std::uint64_t>(count) * kPackBlockRecordSize > entry.storedSize)
        return false;
    std::vector<std::uint8_t> table;
    if (!ReadBlock(file, entry.dataOffset, count * kPackBlockRecordSize, table))
        return false;
    entry.blocks.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = table.data() + i * kPackBlockRecordSize;
        PackBlock& block = entry.blocks[i];
        block.offset = U32(record);
        block.compressedSize = U16(record + 6);
        // A raw block occupies as many bytes as its content, so the last block of a 20,000-byte
        // entry takes 20,000 - 16,384 = 3,616.
        std::uint64_t size = block.compressedSize ? block.compressedSize : PackBlockLength(entry, i);
        if (block.offset + size > entry.storedSize)
            return false;
    }
    return true;
}

bool ReadEntries(const WinFile& file, const std::vector<std::uint8_t>& bytes, std::uint64_t fileSize,
                 std::uint32_t directoryCount, PackArchiveDirectory& out)
{
    for (std::size_t i = 0; i < out.entries.size(); ++i) {
        const std::uint8_t* record = bytes.data() + i * kPackEntrySize;
        PackEntry& entry = out.entries[i];
        entry.dataOffset = U32(record);
        entry.storedSize = U32(record + 4);
        entry.contentSize = U32(record + 8);
        entry.directory = static_cast<std::int16_t>(U16(record + 12));
        entry.flags = U16(record + 14);
        if (entry.directory < -1 || (entry.directory >= 0 && static_cast<std::uint32_t>(entry.directory) >= directoryCount))
            return false;
        if (static_cast<std::uint64_t>(entry.dataOffset) + entry.storedSize > fileSize)
            return false;
        // Positions and sizes are handed out as int.
        if (entry.contentSize > kPackMaxEntrySize || entry.storedSize > kPackMaxEntrySize)
            return false;
        // The block table is read only after the entry's range and size limits have passed, since
        // ReadBlockTable sizes its buffer from them.
        if (entry.flags & kPackEntryCompressed) {
            if (!ReadBlockTable(file, entry))
                return false;
        } else if (entry.contentSize != entry.storedSize) {
            return false;
        }
    }
    return true;
}

} // namespace

std::uint32_t PackBlockLength(const PackEntry& entry, std::uint32_t index)
{
    // At index 262,144 a 32-bit product would wrap to 0 and look like the first block.
    std::uint64_t start = static_cast<std::uint64_t>(index) * kPackBlockSize;
    if (start >= entry.contentSize)
        return 0;
    std::uint64_t rest = entry.contentSize - start;
    return rest < kPackBlockSize ? static_cast<std::uint32_t>(rest) : kPackBlockSize;
}

int ReadPackArchive(const WinFile& file, PackArchiveDirectory& out)
{
    out = {};
    std::int64_t signedSize = file.Size();
    // A negative size is refused here too, because the comparison is made in signed 64-bit.
    if (signedSize < kPackHeaderSize + 4)
        return kMountUnreadable;
    auto fileSize = static_cast<std::uint64_t>(signedSize);
    std::vector<std::uint8_t> bytes;
    if (!ReadBlock(file, fileSize - 4, 4, bytes))
        return kMountUnreadable;
    std::uint64_t headerOffset = U32(bytes.data());
    if (headerOffset + kPackHeaderSize > fileSize - 4 || !ReadBlock(file, headerOffset, kPackHeaderSize, bytes))
        return kMountUnreadable;
    if (U32(bytes.data() + 4) != kPackVersion)
        return kMountBadVersion;
    std::uint64_t directoryBytes = U32(bytes.data() + 8);
    std::uint32_t directoryCount = U32(bytes.data() + 12);
    std::uint64_t fileNameBytes = U32(bytes.data() + 16);
    std::uint32_t fileCount = U32(bytes.data() + 20);

    std::uint64_t namesAt = headerOffset + kPackHeaderSize;
    std::uint64_t entriesAt = namesAt + directoryBytes + fileNameBytes;
    // Bounding the file count here also limits the memory the entries vector takes below.
    if (entriesAt + static_cast<std::uint64_t>(fileCount) * kPackEntrySize > fileSize - 4)
        return kMountUnreadable;
    if (!ReadBlock(file, namesAt, directoryBytes, bytes) || !SplitNames(bytes, directoryCount, out.directories))
        return kMountUnreadable;
    std::vector<std::string> fileNames;
    if (!ReadBlock(file, namesAt + directoryBytes, fileNameBytes, bytes) || !SplitNames(bytes, fileCount, fileNames))
        return kMountUnreadable;
    out.entries.resize(fileCount);
    for (std::uint32_t i = 0; i < fileCount; ++i)
        out.entries[i].name = std::move(fileNames[i]);
    if (!ReadBlock(file, entriesAt, static_cast<std::size_t>(fileCount) * kPackEntrySize, bytes) ||
        !ReadEntries(file, bytes, fileSize, directoryCount, out)) {
        // Entries ahead of the failing one are already filled in, so the partial result is
        // dropped.
        out = {};
        return kMountUnreadable;
    }
    return kMountOk;
}
