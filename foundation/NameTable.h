#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChunkFile;

// Bucket index in the upper 16 bits, position inside the bucket in the lower 16.
using NameHandle = std::uint32_t;
constexpr NameHandle kNoName = 0xFFFFFFFF;

using NameCompareFunction = int (*)(const char* a, const char* b);
using NameHashFunction = std::uint32_t (*)(const char* text);

// Case-insensitive 32-bit string hash; the empty text hashes to 0.
std::uint32_t HashName(const char* text);
// (value >> (32 - n)) XOR (value << n); n is taken modulo 32.
std::uint32_t RotateLeft(std::uint32_t value, unsigned n);
// Combines at most the first 10 characters; 0 for null.
std::uint32_t ShortStringHash(const char* text);

struct NameRecord {
    std::uint32_t hash = 0;
    std::uint16_t stringOffset = 0; // in the block of the last WriteStrings
    std::uint32_t byteLength = 0;   // with the NUL
    std::string text;
};

// Interns names: each distinct name (by the compare function) is stored once.
// Positions inside a bucket never change, so handles stay valid until RemoveAll.
class NameTable {
public:
    NameTable(std::uint32_t bucketCount, NameCompareFunction compare, NameHashFunction hash);

    // kNoName for null, or when the name's bucket is full (65,536 names).
    NameHandle AddName(const char* text);
    bool Find(const char* text) const;
    const NameRecord* GetRecord(NameHandle handle) const;
    const char* GetName(NameHandle handle) const;
    // -1 for an invalid handle.
    int GetStringOffset(NameHandle handle) const;
    void RemoveAll();

    // Appends every name, sorted, as one element to the file's open chunk and
    // gives each its offset there. False, writing nothing, when the offsets
    // would not fit in 16 bits.
    bool WriteStrings(ChunkFile& file);

    bool OffsetsCurrent() const { return offsetsCurrent_; }
    std::uint32_t GetEntryCount() const { return entryCount_; }

private:
    struct Search {
        std::uint32_t hash;
        std::uint32_t bucket;
        int position; // -1 when absent
    };
    Search Locate(const char* text) const;

    NameHashFunction hash_;
    NameCompareFunction compare_;
    bool offsetsCurrent_ = true;
    std::uint32_t bucketCount_;
    std::uint32_t entryCount_ = 0;
    std::vector<std::vector<std::unique_ptr<NameRecord>>> buckets_;
};

// The run's two global tables (113 buckets, _stricmp, HashName), made on
// first use and never destroyed.
NameTable& ObjectNameTable();
NameTable& EventNameTable();
