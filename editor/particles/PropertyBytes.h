#pragma once
#include "effects/particles/ParticleProperties.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Property records (8 bytes) and keys (12 bytes) as files store them, little-endian.
std::vector<std::uint8_t> PropertyRecordBytes(const std::vector<PropertyRecord>& records);
std::vector<std::uint8_t> PropertyKeyBytes(const std::vector<PropertyKey>& keys);
// Whole elements of `size` bytes; a partial one at the end is not read.
std::vector<PropertyRecord> ReadPropertyRecords(const std::uint8_t* bytes, std::size_t size);
std::vector<PropertyKey> ReadPropertyKeys(const std::uint8_t* bytes, std::size_t size);
