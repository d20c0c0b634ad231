#pragma once
#include "editor/browse/ThumbnailSampler.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

// What a sampled picture was made from: the file as it was then, and the size.
struct ThumbnailKey {
    std::string path; // absolute
    std::int64_t fileSize = -1;
    std::int64_t modified = 0; // nanoseconds
    int size = 0;
    bool operator==(const ThumbnailKey&) const = default;
};

// The key of the file as it is now; fileSize stays -1 when it cannot be read.
ThumbnailKey CurrentThumbnailKey(const std::string& absolutePath, int size);

// Sampled pictures of the files last browsed, least recently used dropped
// first once their pixels pass the budget. Used by the UI thread only.
class ThumbnailCache {
public:
    explicit ThumbnailCache(std::size_t budgetBytes = std::size_t{64} << 20);

    // The picture for exactly this key; a file changed since gives none.
    std::optional<ThumbnailPicture> Find(const ThumbnailKey& key);
    void Store(const ThumbnailKey& key, const ThumbnailPicture& picture);
    void Clear();

    std::size_t Bytes() const { return bytes_; }
    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        ThumbnailKey key;
        ThumbnailPicture picture;
        std::size_t bytes = 0;
    };
    void Remove(std::list<Entry>::iterator entry);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> byPath_;
};
