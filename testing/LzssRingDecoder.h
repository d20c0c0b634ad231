#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// The straightforward LZSS decoder with a ring, as a reference for
// Lzss::Decode: the same stopping rules, one byte at a time.
std::size_t RingDecode(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source);
