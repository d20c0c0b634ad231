/*
 * Reads chunk elements into caller buffers with a size check first, stepping past an element that
 * is refused so the next read starts at the following one.
 */
#include "effects/animation/ChunkElements.h"

bool ReadElementInto(ChunkFile& file, void* buffer, std::size_t capacity)
{
    if (file.AtEnd())
        return false;
    if (file.GetNextElementSize() > capacity) {
        file.SkipElement();
        return false;
    }
    if (file.ReadNextElement(buffer, capacity))
        return true;
    file.SkipElement();
    return false;
}

bool ReadTextElement(ChunkFile& file, char* buffer, std::size_t maxLength)
{
    if (file.AtEnd())
        return false;
    std::uint32_t size = file.GetNextElementSize();
    if (size == 0) {
        file.SkipElement();
        return false;
    }
    // A successful read proves size <= maxLength + 1, so the NUL test stays inside the buffer.
    return ReadElementInto(file, buffer, maxLength + 1) && buffer[size - 1] == '\0';
}
