/*
 * Stores each distinct name once in a hash bucket and identifies it by a handle made of bucket and
 * position. Adding and finding share one lookup, and handles lead straight back to records. Names
 * are only appended until RemoveAll clears everything, so handles stay valid until then.
 * WriteStrings packs the sorted names into one block and assigns their offsets, which a later new
 * name makes out of date.
 */
#include "foundation/NameTable.h"

#include "foundation/ChunkFile.h"
#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <cctype>

namespace {

// Both limits follow from the handle's 16-bit halves.
constexpr std::uint32_t kMaxBuckets = 0x10000;
constexpr std::size_t kMaxBucketSize = 0x10000;

NameHandle MakeHandle(std::uint32_t bucket, std::uint32_t position)
{
    return (bucket << 16) | position;
}

} // namespace

std::uint32_t HashName(const char* text)
{
    std::uint32_t h = 0;
    for (const char* p = text; *p; ++p) {
        std::uint32_t c = static_cast<unsigned char>(*p);
        // Masking with 0xDF drops the bit that separates ASCII cases, so "a" and "A" both hash to
        // 0x41. Case-insensitive tables need this, as Locate compares text only when hashes match.
        h ^= (((h << 10) ^ h) << 19) ^ (((h >> 10) ^ h) >> 3) ^ (c & 0xDF);
    }
    return h;
}

std::uint32_t RotateLeft(std::uint32_t value, unsigned n)
{
    n &= 31;
    // A shift by 32 would be undefined, so a rotation by 0 returns early.
    if (n == 0)
        return value;
    return (value >> (32 - n)) ^ (value << n);
}

std::uint32_t ShortStringHash(const char* text)
{
    std::uint32_t h = 0;
    if (!text)
        return h;
    // Only the first ten characters count, in upper case: "ab" gives 65, then 66 + (520 ^ 65) =
    // 651.
    for (int i = 0; i < 10 && text[i]; ++i)
        h = static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(text[i]))) + ((h << 3) ^ h);
    return h;
}

// At least one bucket keeps the modulo in Locate valid. Names that compare equal must also hash
// equal, or duplicates get in.
NameTable::NameTable(std::uint32_t bucketCount, NameCompareFunction compare, NameHashFunction hash)
    : hash_(hash), compare_(compare), bucketCount_(std::clamp<std::uint32_t>(bucketCount, 1, kMaxBuckets)),
      buckets_(bucketCount_)
{
}

NameTable::Search NameTable::Locate(const char* text) const
{
    Search s{hash_(text), 0, -1};
    s.bucket = s.hash % bucketCount_;
    const auto& bucket = buckets_[s.bucket];
    for (std::size_t i = 0; i < bucket.size(); ++i) {
        if (bucket[i]->hash == s.hash && compare_(bucket[i]->text.c_str(), text) == 0) {
            s.position = static_cast<int>(i);
            break;
        }
    }
    return s;
}

NameHandle NameTable::AddName(const char* text)
{
    if (!text)
        return kNoName;
    // A known name keeps its first spelling and handle. For a new one, Locate has still found the
    // bucket to append to.
    Search s = Locate(text);
    if (s.position >= 0)
        return MakeHandle(s.bucket, static_cast<std::uint32_t>(s.position));
    auto& bucket = buckets_[s.bucket];
    if (bucket.size() >= kMaxBucketSize)
        return kNoName;
    auto record = std::make_unique<NameRecord>();
    record->hash = s.hash;
    record->text = text;
    // Counts the terminating zero, which WriteStrings copies too.
    record->byteLength = static_cast<std::uint32_t>(record->text.size() + 1);
    bucket.push_back(std::move(record));
    ++entryCount_;
    offsetsCurrent_ = false;
    return MakeHandle(s.bucket, static_cast<std::uint32_t>(bucket.size() - 1));
}

bool NameTable::Find(const char* text) const
{
    return text && Locate(text).position >= 0;
}

const NameRecord* NameTable::GetRecord(NameHandle handle) const
{
    std::uint32_t bucket = handle >> 16;
    std::uint32_t position = handle & 0xFFFF;
    // After RemoveAll an old handle yields null, or whatever new name has taken its slot.
    if (bucket >= bucketCount_ || position >= buckets_[bucket].size())
        return nullptr;
    return buckets_[bucket][position].get();
}

const char* NameTable::GetName(NameHandle handle) const
{
    const NameRecord* record = GetRecord(handle);
    return record ? record->text.c_str() : nullptr;
}

int NameTable::GetStringOffset(NameHandle handle) const
{
    const NameRecord* record = GetRecord(handle);
    return record ? record->stringOffset : -1;
}

void NameTable::RemoveAll()
{
    for (auto& bucket : buckets_)
        bucket.clear();
    entryCount_ = 0;
    offsetsCurrent_ = true;
}

bool NameTable::WriteStrings(ChunkFile& file)
{
    std::vector<NameRecord*> sorted;
    sorted.reserve(entryCount_);
    for (auto& bucket : buckets_)
        for (auto& record : bucket)
            sorted.push_back(record.get());
    std::stable_sort(sorted.begin(), sorted.end(), [](const NameRecord* a, const NameRecord* b) {
        return _stricmp(a->text.c_str(), b->text.c_str()) < 0;
    });

    std::vector<char> block;
    for (const NameRecord* record : sorted) {
        // Checks where the next name would start, since offsets are 16-bit; the last name may run
        // past 0xFFFF. Failing here leaves earlier offsets unchanged and adds nothing to the file.
        if (block.size() > 0xFFFF)
            return false;
        block.insert(block.end(), record->text.c_str(), record->text.c_str() + record->byteLength);
    }
    std::size_t offset = 0;
    for (NameRecord* record : sorted) {
        record->stringOffset = static_cast<std::uint16_t>(offset);
        offset += record->byteLength;
    }
    file.AddElement(block.data(), static_cast<std::uint32_t>(block.size()));
    offsetsCurrent_ = true;
    return true;
}

NameTable& ObjectNameTable()
{
    // Created at first use and never deleted, so it remains usable while other statics are
    // destroyed.
    static NameTable* table = new NameTable(113, _stricmp, HashName);
    return *table;
}

NameTable& EventNameTable()
{
    // A separate table: handles from ObjectNameTable mean nothing here.
    static NameTable* table = new NameTable(113, _stricmp, HashName);
    return *table;
}
