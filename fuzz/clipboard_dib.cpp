// Reads any bytes as a CF_DIB block; a picture that comes out must have
// exactly its pixels, each a plain 24-bit colour.
#include "editor/clipboard/ClipboardDib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<ClipboardPicture> picture = ReadClipboardDib(std::span(data, size));
    if (!picture)
        return 0;
    if (picture->width <= 0 || picture->height <= 0 ||
        picture->pixels.size() != std::size_t(picture->width) * std::size_t(picture->height))
        std::abort();
    for (std::uint32_t pixel : picture->pixels)
        if (pixel > 0xFFFFFF)
            std::abort();
    return 0;
}
