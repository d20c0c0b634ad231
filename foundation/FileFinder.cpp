#include "foundation/FileFinder.h"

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

bool FileFinder::AcceptDiskEntry(const DirectoryCache::Entry& entry) const
{
    return mode_ == kFindFiles ? !entry.isDirectory : entry.isDirectory;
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
