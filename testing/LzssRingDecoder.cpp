#include "testing/LzssRingDecoder.h"

#include "foundation/Lzss.h"

std::size_t RingDecode(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source)
{
    std::uint8_t ring[Lzss::kRingSize] = {};
    for (int i = 0; i < Lzss::kStartPosition; ++i)
        ring[i] = ' ';
    int r = Lzss::kStartPosition;
    const std::size_t capacity = destination.size(), size = source.size();
    std::size_t written = 0, read = 0;
    unsigned flags = 0;
    while (written < capacity) {
        if (((flags >>= 1) & 0x100) == 0) {
            if (read == size)
                break;
            flags = source[read++] | 0xFF00u;
        }
        if (flags & 1) {
            if (read == size)
                break;
            destination[written++] = ring[r] = source[read++];
            r = (r + 1) & (Lzss::kRingSize - 1);
            continue;
        }
        if (size - read < 2)
            break;
        int p = source[read] | ((source[read + 1] & 0xF0) << 4);
        int length = (source[read + 1] & 0x0F) + 3;
        read += 2;
        for (int k = 0; k < length && written < capacity; ++k) {
            std::uint8_t c = ring[(p + k) & (Lzss::kRingSize - 1)];
            destination[written++] = ring[r] = c;
            r = (r + 1) & (Lzss::kRingSize - 1);
        }
    }
    return written;
}
