#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// The codec of compressed pack blocks: classic LZSS with a 4,096-byte ring
// buffer whose first 4,078 bytes start as blanks, matches of 3 to 18 bytes,
// and groups of one flag byte (least significant bit first; 1 = literal)
// followed by eight items. A reference is two bytes: the low 8 bits of the
// ring position, then its high 4 bits over the match length less 3.
class Lzss {
public:
    static constexpr int kRingSize = 4096;
    static constexpr int kMaxMatch = 18;
    static constexpr int kThreshold = 2; // longest match still sent as literals
    static constexpr int kStartPosition = kRingSize - kMaxMatch;

    // Decodes one stream into `destination`, never past its end; stops when
    // the source is used up or an item is incomplete. Returns the bytes written.
    static std::size_t Decode(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source);

    // Encodes with the binary-tree match search. `destination` must hold
    // MaxEncodedSize(source.size()) bytes; returns the bytes written, 0 when
    // it is too small.
    std::size_t Encode(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source);

    static constexpr std::size_t MaxEncodedSize(std::size_t sourceSize) { return sourceSize + (sourceSize + 7) / 8; }

private:
    static constexpr int kNoNode = kRingSize;

    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);

    std::uint8_t ring_[kRingSize + kMaxMatch - 1] = {};
    int left_[kRingSize + 1] = {};
    int right_[kRingSize + 257] = {};
    int parent_[kRingSize + 1] = {};
    int matchPosition_ = 0;
    int matchLength_ = 0;
};
