/*
 * Reads a span of memory or a region of a file through one call; a negative fd selects memory, and
 * offsets count from the start of the range.
 */
#include "platform/mss/ByteRange.h"

#include "platform/win32/WinFile.h"

#include <algorithm>
#include <cstring>

ByteRange ByteRange::Memory(std::span<const std::uint8_t> bytes)
{
    return {bytes, -1, 0, static_cast<std::int64_t>(bytes.size())};
}

ByteRange ByteRange::FileRegion(int fd, std::int64_t offset, std::int64_t size)
{
    return {{}, fd, offset, size};
}

std::size_t ByteRange::ReadAt(std::int64_t offset, void* destination, std::size_t count) const
{
    if (offset < 0 || offset >= size)
        return 0;
    // Here size - offset is above zero: 100 bytes asked at offset 950 of 1000 become 50.
    count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size - offset));
    if (fd < 0) {
        std::memcpy(destination, memory.data() + offset, count);
        return count;
    }
    return ReadFileAt(fd, destination, count, fileOffset + offset);
}
