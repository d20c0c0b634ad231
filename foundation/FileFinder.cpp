/*
 * Resumes a directory walk on each call: the pack iterators and the disk search keep their place
 * between calls, and mode_ turns to finished once both sources have run dry. Hits from either
 * source pass through Accept, whose copy in name_ backs both the returned pointer and GetName. A
 * caller that needs a name beyond the next FindNext must therefore copy it.
 */
#include "foundation/FileFinder.h"

// A mode other than 0 or 1 becomes finished here, so FindNext returns null at once.
FileFinder::FileFinder(const char* directory, const char* pattern, int mode, bool includePacks)
    : mode_(mode == kFindFiles || mode == kFindDirectories ? mode : kFindFinished),
      includePacks_(includePacks),
      directory_(directory ? directory : ""),
      pattern_(pattern ? pattern : "")
{
}

const char* FileFinder::Accept(const std::string& name)
{
    name_ = name;
    hasName_ = true;
    return name_.c_str();
}

// Entries a mounted pack also holds were listed from the pack already.
bool FileFinder::AcceptDiskEntry(const DirectoryCache::Entry& entry) const
{
    if (entry.isDirectory != (mode_ == kFindDirectories))
        return false;
    if (!includePacks_)
        return true;
    // Packs are asked by full path: directory "ui" and entry "a.ani" give "ui\a.ani".
    std::string path = directory_ + "\\" + entry.name;
    const PackFileSystem& packs = GetPackFileSystem();
    return mode_ == kFindFiles ? !packs.FindEntry(path.c_str(), nullptr) : !packs.HasDirectory(path.c_str());
}

const char* FileFinder::NextFromPacks()
{
    const PackFileSystem& packs = GetPackFileSystem();
    if (mode_ == kFindFiles && packs.ListFiles(directory_.c_str(), pattern_.c_str(), packFiles_))
        return Accept(packFiles_->name);
    if (mode_ == kFindDirectories && packs.ListDirectories(directory_.c_str(), pattern_.c_str(), packDirectories_))
        return Accept(packDirectories_->name);
    return nullptr;
}

const char* FileFinder::NextFromDisk()
{
    if (!diskSearchStarted_) {
        diskSearchStarted_ = true;
        if (!search_.Start(directory_ + "\\" + pattern_))
            return nullptr;
    }
    while (const DirectoryCache::Entry* entry = search_.Next()) {
        if (AcceptDiskEntry(*entry))
            return Accept(entry->name);
    }
    return nullptr;
}

const char* FileFinder::FindNext()
{
    if (mode_ == kFindFinished)
        return nullptr;
    // The disk search starts only after the packs have returned null, so its flag also means that
    // they are spent.
    if (!diskSearchStarted_ && includePacks_) {
        if (const char* name = NextFromPacks())
            return name;
    }
    if (const char* name = NextFromDisk())
        return name;
    mode_ = kFindFinished;
    hasName_ = false;
    return nullptr;
}

const char* FileFinder::GetName() const
{
    return hasName_ ? name_.c_str() : nullptr;
}
