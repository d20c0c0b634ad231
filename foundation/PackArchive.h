#pragma once
#include "platform/win32/WinFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The on-disk directory of one pack archive (little-endian): entry data,
// then at offset D a 24-byte header (reserved, version, directory-name
// bytes, directory count, file-name bytes, file count), the NUL-terminated
// directory names, the file names, 16 bytes per file entry, and last the
// u32 D itself.
constexpr std::uint32_t kPackVersion = 0x2000;
constexpr std::uint32_t kPackHeaderSize = 24;
constexpr std::uint32_t kPackEntrySize = 16;
constexpr std::uint32_t kPackBlockRecordSize = 8;
constexpr std::uint32_t kPackBlockSize = 16384;
constexpr std::uint32_t kPackMaxEntrySize = 0x7FFFFFFF;
constexpr std::uint16_t kPackEntryPackFirst = 0x1;
constexpr std::uint16_t kPackEntryCompressed = 0x2;

enum PackMountResult : int {
    kMountOk = 1,
    kMountUnreadable = 6,
    kMountBadVersion = 7,
};

// One block of a compressed entry: its data offset relative to the entry's
// data, and its compressed byte count (0: stored raw).
struct PackBlock {
    std::uint32_t offset = 0;
    std::uint16_t compressedSize = 0;
};

struct PackEntry {
    std::string name;
    std::int16_t directory = -1; // -1: the archive's root
    std::uint16_t flags = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t contentSize = 0;
    std::vector<PackBlock> blocks; // compressed entries: one per 16,384 bytes of content
};

struct PackArchiveDirectory {
    std::vector<std::string> directories;
    std::vector<PackEntry> entries;
};

// Bytes of content in block `index` of an entry.
std::uint32_t PackBlockLength(const PackEntry& entry, std::uint32_t index);

// Reads and validates the directory: every size, count, offset, directory
// index and block record is checked against the file. kMountOk, or
// kMountBadVersion, or kMountUnreadable for a short or inconsistent file.
int ReadPackArchive(const WinFile& file, PackArchiveDirectory& out);
