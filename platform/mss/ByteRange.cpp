#include "platform/mss/ByteRange.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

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
    count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size - offset));
    if (fd < 0) {
        std::memcpy(destination, memory.data() + offset, count);
        return count;
    }
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = pread(fd, static_cast<std::uint8_t*>(destination) + done, count - done,
            static_cast<off_t>(fileOffset + offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}
