#include "platform/win32/DirectoryCache.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <cstdint>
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

// The entries in the order the disk lists them; false when it cannot be listed.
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
    return true;
}

} // namespace

std::size_t DirectoryCache::FoldedHash::operator()(std::string_view name) const
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (char c : name) {
        hash ^= static_cast<unsigned char>(AsciiToLower(c));
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

bool DirectoryCache::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    return true;
}

void DirectoryCache::Read(const std::string& directory, Listing& listing, std::vector<Entry>& entries, bool statLinks)
{
    listing.readable = ReadDirectory(directory, entries, statLinks);
    listing.names.clear();
    listing.names.reserve(entries.size());
    for (const Entry& entry : entries)
        listing.names.insert(entry.name);
}

std::string DirectoryCache::Lookup(const Listing& listing, std::string_view name)
{
    auto [first, last] = listing.names.equal_range(name);
    const std::string* smallest = nullptr;
    for (auto it = first; it != last; ++it) {
        if (*it == name)
            return *it;
        if (!smallest || *it < *smallest)
            smallest = &*it;
    }
    return smallest ? *smallest : std::string();
}

std::string DirectoryCache::FindName(const std::string& directory, std::string_view name)
{
    std::lock_guard lock(mutex_);
    // Names only: which entries are directories is read by Scan, which lists afresh.
    std::vector<Entry> entries;
    auto [it, listed] = listings_.try_emplace(directory);
    Listing& listing = it->second;
    if (listed)
        Read(directory, listing, entries, false);
    std::string found = Lookup(listing, name);
    if (found.empty() && !listed) {
        Read(directory, listing, entries, false);
        found = Lookup(listing, name);
    }
    // A directory that may be searched but not listed: trust the exact name.
    if (!listing.readable)
        return std::string(name);
    return found;
}

bool DirectoryCache::Scan(const std::string& directory, std::vector<Entry>& entries)
{
    std::lock_guard lock(mutex_);
    Listing& listing = listings_[directory];
    Read(directory, listing, entries, true);
    std::sort(entries.begin(), entries.end(), EntryBefore);
    return listing.readable;
}

void DirectoryCache::NoteCreated(const std::string& directory, const std::string& name)
{
    std::lock_guard lock(mutex_);
    auto it = listings_.find(directory);
    if (it == listings_.end())
        return;
    auto& names = it->second.names;
    auto [first, last] = names.equal_range(name);
    if (std::find(first, last, name) == last)
        names.insert(name);
}

void DirectoryCache::NoteRemoved(const std::string& directory, const std::string& name)
{
    std::lock_guard lock(mutex_);
    listings_.erase(JoinPosixPath(directory, name));
    auto it = listings_.find(directory);
    if (it == listings_.end())
        return;
    auto& names = it->second.names;
    auto [first, last] = names.equal_range(name);
    auto found = std::find(first, last, name);
    if (found != last)
        names.erase(found);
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
