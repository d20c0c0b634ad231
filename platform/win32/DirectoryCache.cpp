#include "platform/win32/DirectoryCache.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Links and entries of unknown type cost a stat each, so only when asked.
bool EntryIsDirectory(const std::string& directory, const dirent& entry, bool statLinks)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (!statLinks || (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK))
        return false;
    struct stat info {};
    return stat(JoinPosixPath(directory, entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Case-insensitive order, ties broken by bytes, so listings are deterministic.
bool EntryBefore(const DirectoryCache::Entry& a, const DirectoryCache::Entry& b)
{
    int order = CompareNoCase(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
}

bool ReadDirectory(const std::string& directory, std::vector<DirectoryCache::Entry>& entries, bool statLinks)
{
    entries.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back({std::string(name), EntryIsDirectory(directory, *entry, statLinks)});
    }
    std::sort(entries.begin(), entries.end(), EntryBefore);
    return true;
}

} // namespace

void DirectoryCache::Index(Listing& listing, const std::string& name)
{
    listing.exact.insert(name);
    auto [it, added] = listing.folded.emplace(FoldCase(name), name);
    if (!added && name < it->second)
        it->second = name;
}

std::string DirectoryCache::Lookup(const Listing& listing, std::string_view name)
{
    std::string key(name);
    if (listing.exact.count(key))
        return key;
    auto it = listing.folded.find(FoldCase(name));
    return it == listing.folded.end() ? std::string() : it->second;
}

DirectoryCache::Listing* DirectoryCache::Load(const std::string& directory, bool rescan, bool statLinks)
{
    auto it = listings_.find(directory);
    if (it != listings_.end() && !rescan)
        return &it->second;
    Listing& listing = listings_[directory];
    listing.readable = ReadDirectory(directory, listing.entries, statLinks);
    listing.exact.clear();
    listing.folded.clear();
    for (const Entry& entry : listing.entries)
        Index(listing, entry.name);
    return &listing;
}

std::string DirectoryCache::FindName(const std::string& directory, std::string_view name)
{
    std::lock_guard lock(mutex_);
    bool cached = listings_.count(directory) != 0;
    // Names only: which entries are directories is read by Scan, which lists afresh.
    Listing* listing = Load(directory, false, false);
    std::string found = Lookup(*listing, name);
    if (found.empty() && cached) {
        listing = Load(directory, true, false);
        found = Lookup(*listing, name);
    }
    // A directory that may be searched but not listed: trust the exact name.
    if (!listing->readable)
        return std::string(name);
    return found;
}

bool DirectoryCache::Scan(const std::string& directory, std::vector<Entry>& entries)
{
    std::lock_guard lock(mutex_);
    Listing* listing = Load(directory, true, true);
    entries = listing->entries;
    return listing->readable;
}

void DirectoryCache::NoteCreated(const std::string& directory, const std::string& name, bool isDirectory)
{
    std::lock_guard lock(mutex_);
    auto it = listings_.find(directory);
    if (it == listings_.end() || it->second.exact.count(name))
        return;
    Listing& listing = it->second;
    Entry entry{name, isDirectory};
    listing.entries.insert(std::lower_bound(listing.entries.begin(), listing.entries.end(), entry, EntryBefore), entry);
    Index(listing, name);
}

void DirectoryCache::NoteRemoved(const std::string& directory, const std::string& name)
{
    std::lock_guard lock(mutex_);
    listings_.erase(JoinPosixPath(directory, name));
    auto it = listings_.find(directory);
    if (it == listings_.end())
        return;
    Listing& listing = it->second;
    if (!listing.exact.erase(name))
        return;
    std::erase_if(listing.entries, [&](const Entry& e) { return e.name == name; });
    std::string folded = FoldCase(name);
    listing.folded.erase(folded);
    for (const Entry& entry : listing.entries)
        if (FoldCase(entry.name) == folded)
            Index(listing, entry.name);
}

void DirectoryCache::Forget(const std::string& directory)
{
    std::lock_guard lock(mutex_);
    listings_.erase(directory);
}

void DirectoryCache::Clear()
{
    std::lock_guard lock(mutex_);
    listings_.clear();
}

std::string JoinPosixPath(const std::string& directory, std::string_view name)
{
    std::string path = directory;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

DirectoryCache& GetDirectoryCache()
{
    static DirectoryCache cache;
    return cache;
}
