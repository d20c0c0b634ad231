#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Random-access bytes of a sound file: an image in memory, or a region of an
// open file read with pread (so the descriptor's offset is never moved).
struct ByteRange {
    std::span<const std::uint8_t> memory;
    int fd = -1;
    std::int64_t fileOffset = 0;
    std::int64_t size = 0;

    static ByteRange Memory(std::span<const std::uint8_t> bytes);
    static ByteRange FileRegion(int fd, std::int64_t offset, std::int64_t size);

    // Copies up to `count` bytes from `offset`; returns how many were copied.
    std::size_t ReadAt(std::int64_t offset, void* destination, std::size_t count) const;
};
