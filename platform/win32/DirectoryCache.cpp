/*
 * Answers how a directory really spells a name, from listings kept in one map under one mutex.
 * FindName reads a directory on first use and again on a later miss, ConfirmName checks that
 * answer against the disk, and Scan replaces the kept names with those it has just read. The Note
 * methods and Forget keep the map in step with changes on disk. The mutex is not recursive, so
 * ConfirmName holds no lock itself and calls the locking methods in turn; another thread may
 * change a listing between those calls.
 */
#include "platform/win32/DirectoryCache.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Links and entries of unknown type cost a stat each.
bool EntryIsDirectory(const std::string& directory, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return false;
    // stat follows links, so a link to a directory counts as one; a dangling link makes stat fail
    // and counts as a plain entry.
    struct stat info {};
    return stat(JoinPosixPath(directory, entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Case-insensitive order, ties broken by bytes, so listings are deterministic.
bool EntryBefore(const DirectoryCache::Entry& a, const DirectoryCache::Entry& b)
{
    int order = CompareNoCase(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
}

// Gives `take` every entry but "." and "..", in the order the disk lists
// them; false when the directory cannot be listed.
bool ForEachEntry(const std::string& directory, const std::function<void(const dirent&)>& take)
{
    // The deleter closes the directory on every way out, also when `take` throws; it is not run
    // for a null pointer.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            take(*entry);
    }
    return true;
}

// An entry of that name, whatever it is (a dangling link too).
bool HasEntry(const std::string& directory, std::string_view name)
{
    struct stat info {};
    return lstat(JoinPosixPath(directory, name).c_str(), &info) == 0;
}

} // namespace

// The caller holds mutex_. When the directory cannot be opened the names become empty, so nothing
// from an earlier listing survives.
void DirectoryCache::ReadNames(const std::string& directory, Listing& listing)
{
    std::vector<std::string> names;
    listing.readable = ForEachEntry(directory, [&](const dirent& entry) { names.emplace_back(entry.d_name); });
    listing.names.Assign(std::move(names));
}

// Gives a copy, because the pointer from Find does not outlast a change of the names; an empty
// string stands for no match.
std::string DirectoryCache::Lookup(const Listing& listing, std::string_view name)
{
    const std::string* found = listing.names.Find(name);
    return found ? *found : std::string();
}

std::string DirectoryCache::FindName(const std::string& directory, std::string_view name)
{
    std::lock_guard lock(mutex_);
    // `added` is true when the directory had no listing yet. The names read just below are then
    // fresh, and a miss needs no second read.
    auto [it, added] = listings_.try_emplace(directory);
    Listing& listing = it->second;
    if (added)
        ReadNames(directory, listing);
    std::string found = Lookup(listing, name);
    if (found.empty() && !added) { // listed earlier: the name may have come since
        ReadNames(directory, listing);
        found = Lookup(listing, name);
    }
    // A directory that may be searched but not listed: trust the exact name.
    if (!listing.readable)
        return std::string(name);
    return found;
}

std::string DirectoryCache::ConfirmName(const std::string& directory, std::string_view name)
{
    const std::string found = FindName(directory, name);
    if (found.empty()) // a miss was read afresh already
        return found;
    // When the listing holds only "Save.dat" and "save.dat" has since been made beside it, a
    // request for "save.dat" must get the new file and not its folded twin.
    if (found != name && HasEntry(directory, name)) { // made since in the exact case
        NoteCreated(directory, std::string(name));
        return std::string(name);
    }
    if (HasEntry(directory, found))
        return found;
    // The listed entry is gone. Without dropping the listing, FindName would find the stale name
    // in it again and never reread the folder.
    Forget(directory);
    return FindName(directory, name);
}

bool DirectoryCache::Scan(const std::string& directory, std::vector<Entry>& entries)
{
    std::lock_guard lock(mutex_);
    Listing& listing = listings_[directory];
    entries.clear();
    std::vector<std::string> names;
    listing.readable = ForEachEntry(directory, [&](const dirent& entry) {
        entries.push_back({entry.d_name, EntryIsDirectory(directory, entry)});
        names.emplace_back(entry.d_name);
    });
    // The same pass refreshes the kept names, so a FindName after a Scan need not read the
    // directory again.
    listing.names.Assign(std::move(names));
    std::sort(entries.begin(), entries.end(), EntryBefore);
    return listing.readable;
}

void DirectoryCache::NoteCreated(const std::string& directory, const std::string& name)
{
    std::lock_guard lock(mutex_);
    auto it = listings_.find(directory);
    // A directory not listed yet needs no note: its first FindName reads the new name from the
    // disk.
    if (it == listings_.end())
        return;
    it->second.names.Add(name);
}

void DirectoryCache::NoteRemoved(const std::string& directory, const std::string& name)
{
    std::lock_guard lock(mutex_);
    // The removed name may itself be a listed directory; its listing must go too, or a new
    // directory at that path would start with the old names.
    listings_.erase(JoinPosixPath(directory, name));
    auto it = listings_.find(directory);
    if (it == listings_.end())
        return;
    it->second.names.Remove(name);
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
