/*
 * Start splits the path, scans the directory and keeps the matching entries, which Next then hands
 * out one by one.
 */
#include "platform/win32/DirectorySearch.h"

#include "platform/win32/PatternMatch.h"
#include "platform/win32/WinPath.h"

#include <algorithm>

bool DirectorySearch::Start(std::string_view windowsPath)
{
    matches_.clear();
    next_ = 0;
    // "saves\*.sav" gives the directory "saves\" and the pattern "*.sav". The separator stays with
    // the directory, so that "\*" searches the root and not an empty path.
    std::size_t split = windowsPath.find_last_of("\\/");
    std::string_view pattern = split == std::string_view::npos ? windowsPath : windowsPath.substr(split + 1);
    std::string_view directory = split == std::string_view::npos ? "." : windowsPath.substr(0, split + 1);
    ResolvedPath resolved = ResolvePath(directory);
    if (!resolved.exists || !GetDirectoryCache().Scan(resolved.path, matches_))
        return false;
    std::erase_if(matches_, [&](const DirectoryCache::Entry& e) { return !MatchFindPattern(pattern, e.name); });
    return !matches_.empty();
}

const DirectoryCache::Entry* DirectorySearch::Next()
{
    // The pointer is into matches_ and lasts until the next Start.
    return next_ < matches_.size() ? &matches_[next_++] : nullptr;
}
