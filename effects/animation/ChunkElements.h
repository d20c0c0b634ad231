#pragma once
#include "foundation/ChunkFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Typed element reads and writes shared by the clip readers and writers.
// Every read consumes its element, also when it refuses it.

// Reads the next element into the buffer; false (skipped) when it is larger.
bool ReadElementInto(ChunkFile& file, void* buffer, std::size_t capacity);

// The next element must hold exactly one value of T.
template <typename T>
bool ReadValueElement(ChunkFile& file, T& value)
{
    if (file.AtEnd())
        return false;
    if (file.GetNextElementSize() != sizeof(T)) {
        file.SkipElement();
        return false;
    }
    return ReadElementInto(file, &value, sizeof(T));
}

// A NUL-terminated text of at most maxLength characters; the buffer holds
// maxLength + 1 bytes.
bool ReadTextElement(ChunkFile& file, char* buffer, std::size_t maxLength);

template <typename T>
void WriteValueElement(ChunkFile& file, const T& value)
{
    file.AddElement(&value, sizeof(T));
}

// The text and its NUL.
inline void WriteTextElement(ChunkFile& file, const char* text)
{
    file.AddElement(text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}

// n items of itemSize bytes as one element.
inline void WriteItemsElement(ChunkFile& file, const void* items, std::size_t n, std::size_t itemSize)
{
    file.AddElement(items, static_cast<std::uint32_t>(n * itemSize));
}

// A vector's items as one element; an empty vector gives an empty element.
template <typename T>
void WriteVectorElement(ChunkFile& file, const std::vector<T>& items)
{
    WriteItemsElement(file, items.data(), items.size(), sizeof(T));
}
