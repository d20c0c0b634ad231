// Decodes arbitrary streams into a block-sized buffer; the decoder must stay
// inside both buffers, agree with a plain ring-buffer decoder and leave the
// bytes past its output as they were.
#include "foundation/Lzss.h"

#include "testing/LzssRingDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> fast(16384), plain(16384);
    std::size_t a = Lzss::Decode(fast, {data, size});
    std::size_t b = RingDecode(plain, {data, size});
    if (a != b || fast != plain)
        std::abort();
    return 0;
}
