// Decodes arbitrary streams into a block-sized buffer; the decoder must stay
// inside both buffers and agree with a plain ring-buffer decoder.
#include "foundation/Lzss.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The straightforward decoder with a ring, as a reference.
std::size_t RingDecode(std::uint8_t* out, std::size_t capacity, const std::uint8_t* in, std::size_t size)
{
    std::uint8_t ring[Lzss::kRingSize] = {};
    for (int i = 0; i < Lzss::kStartPosition; ++i)
        ring[i] = ' ';
    int r = Lzss::kStartPosition;
    std::size_t written = 0, read = 0;
    unsigned flags = 0;
    while (written < capacity) {
        if (((flags >>= 1) & 0x100) == 0) {
            if (read == size)
                break;
            flags = in[read++] | 0xFF00u;
        }
        if (flags & 1) {
            if (read == size)
                break;
            out[written++] = ring[r] = in[read++];
            r = (r + 1) & (Lzss::kRingSize - 1);
            continue;
        }
        if (size - read < 2)
            break;
        int p = in[read] | ((in[read + 1] & 0xF0) << 4);
        int length = (in[read + 1] & 0x0F) + 3;
        read += 2;
        for (int k = 0; k < length && written < capacity; ++k) {
            std::uint8_t c = ring[(p + k) & (Lzss::kRingSize - 1)];
            out[written++] = ring[r] = c;
            r = (r + 1) & (Lzss::kRingSize - 1);
        }
    }
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> fast(16384), plain(16384);
    std::size_t a = Lzss::Decode(fast, {data, size});
    std::size_t b = RingDecode(plain.data(), plain.size(), data, size);
    if (a != b || std::equal(fast.begin(), fast.begin() + static_cast<long>(a), plain.begin()) == false)
        std::abort();
    return 0;
}
