/*
 * Copies plain values to and from byte offsets in raw records with memcpy, so an offset needs no
 * alignment. Nothing checks bounds: the caller keeps offset plus value size inside the buffer. A
 * vector is three floats, x, y, z, at offsets 0, 4 and 8.
 */
#pragma once
#include "foundation/Vector3.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Little-endian fields of the particle engine's byte records.
static_assert(std::endian::native == std::endian::little);

template <typename T>
T LoadField(const std::uint8_t* bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <typename T>
void StoreField(std::uint8_t* bytes, std::size_t offset, const T& value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

inline Vector3 LoadVector(const std::uint8_t* bytes, std::size_t offset)
{
    return {LoadField<float>(bytes, offset), LoadField<float>(bytes, offset + 4), LoadField<float>(bytes, offset + 8)};
}

inline void StoreVector(std::uint8_t* bytes, std::size_t offset, const Vector3& v)
{
    StoreField(bytes, offset, v.x);
    StoreField(bytes, offset + 4, v.y);
    StoreField(bytes, offset + 8, v.z);
}
