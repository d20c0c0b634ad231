#pragma once
#include "foundation/PackFileSystem.h"
#include "platform/win32/DirectorySearch.h"

#include <memory>
#include <string>

enum FileFinderMode : int {
    kFindFiles = 0,
    kFindDirectories = 1,
    kFindFinished = 2,
};

// Lists the files (mode 0) or subdirectories (mode 1) of one directory whose
// names match a pattern ("*", "*.ani", "*.*"): entries of the mounted packs
// first, then the disk's, sorted without regard to case; "." and ".." never.
// Names come without the directory: callers join directory, backslash, name.
class FileFinder {
public:
    FileFinder(const char* directory, const char* pattern, int mode, bool includePacks);

    // The next name, or null when there is none; stays finished after null.
    const char* FindNext();
    // The current name; null before the first FindNext and after the end.
    const char* GetName() const;

private:
    const char* Accept(const std::string& name);
    bool AcceptDiskEntry(const DirectoryCache::Entry& entry) const;
    const char* NextFromPacks();
    const char* NextFromDisk();

    int mode_;
    std::string name_;
    DirectorySearch search_;
    bool diskSearchStarted_ = false;
    bool includePacks_;
    std::unique_ptr<PackIterator> packFiles_;
    std::unique_ptr<PackIterator> packDirectories_;
    bool hasName_ = false;
    std::string directory_;
    std::string pattern_;
};
