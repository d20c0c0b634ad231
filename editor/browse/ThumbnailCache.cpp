/*
 * Keeps sampled pictures in a list ordered by last use, with a map from size and path to the list
 * node. A lookup compares the whole key, file size and time included, so a changed file misses and
 * its old entry goes. List, map and byte total must change together; Remove takes a single entry
 * out of all three.
 */
#include "editor/browse/ThumbnailCache.h"

#include <sys/stat.h>

namespace {

std::string PathAndSize(const std::string& path, int size)
{
    return std::to_string(size) + ':' + path;
}

std::size_t PictureBytes(const ThumbnailPicture& picture)
{
    // The fixed 64 makes even an entry with a null image count towards the budget.
    return static_cast<std::size_t>(picture.image.sizeInBytes()) + picture.sizeText.size() + 64;
}

} // namespace

ThumbnailKey CurrentThumbnailKey(const std::string& absolutePath, int size)
{
    ThumbnailKey key{absolutePath, -1, 0, size};
    struct stat status {};
    if (stat(absolutePath.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        key.fileSize = status.st_size;
        key.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    }
    return key;
}

ThumbnailCache::ThumbnailCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

std::optional<ThumbnailPicture> ThumbnailCache::Find(const ThumbnailKey& key)
{
    auto found = byPath_.find(PathAndSize(key.path, key.size));
    if (found == byPath_.end())
        return std::nullopt;
    if (!(found->second->key == key)) {
        Remove(found->second);
        return std::nullopt;
    }
    // splice moves the node without copying it, so the iterator held by the map stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->picture;
}

void ThumbnailCache::Store(const ThumbnailKey& key, const ThumbnailPicture& picture)
{
    if (key.fileSize < 0)
        return;
    const std::string index = PathAndSize(key.path, key.size);
    if (auto found = byPath_.find(index); found != byPath_.end())
        Remove(found->second);
    const std::size_t bytes = PictureBytes(picture);
    entries_.push_front(Entry{key, picture, bytes});
    byPath_[index] = entries_.begin();
    bytes_ += bytes;
    // The newest entry stays even when it alone exceeds the budget.
    while (bytes_ > budget_ && entries_.size() > 1)
        Remove(std::prev(entries_.end()));
}

void ThumbnailCache::Clear()
{
    entries_.clear();
    byPath_.clear();
    bytes_ = 0;
}

void ThumbnailCache::Remove(std::list<Entry>::iterator entry)
{
    bytes_ -= entry->bytes;
    // The map key is built from the entry, so this has to come before the node is erased.
    byPath_.erase(PathAndSize(entry->key.path, entry->key.size));
    entries_.erase(entry);
}
