#pragma once
#include "platform/win32/DirectoryCache.h"

#include <string_view>
#include <vector>

// A FindFirstFileA-like search: the entries of one directory whose names
// match a pattern (MatchFindPattern), sorted without regard to case so that
// results are deterministic. "." and ".." are never listed.
class DirectorySearch {
public:
    // `windowsPath` is "directory\pattern", both separators accepted; the
    // directory is resolved without regard to case. False when the directory
    // cannot be listed or nothing matches.
    bool Start(std::string_view windowsPath);

    // The next match, null when there is none.
    const DirectoryCache::Entry* Next();

private:
    std::vector<DirectoryCache::Entry> matches_;
    std::size_t next_ = 0;
};
