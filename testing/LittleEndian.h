#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Little-endian integers in byte strings, for tests that build or patch
// file images by hand. Offsets out of range throw std::out_of_range.
std::uint32_t GetU32(std::string_view bytes, std::size_t offset);
void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value);
void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value);
std::string U32Bytes(std::uint32_t value);
