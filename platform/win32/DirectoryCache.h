#pragma once
#include "platform/win32/FoldedNames.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Listings of real directories, kept so that resolving a path without regard
// to case costs no directory scan in the common case. Keys are absolute POSIX
// directory paths in their real case. The layer's own creates, renames and
// deletes update the listings; a name that is not found re-scans once.
class DirectoryCache {
public:
    struct Entry {
        std::string name;
        bool isDirectory = false;
    };

    // The real name of `name` inside `directory`: the exact name when it
    // exists, else the case-folded match (the smallest in byte order when
    // several fold equal). Empty when there is none, even after a re-scan;
    // `name` itself when the directory cannot be listed.
    std::string FindName(const std::string& directory, std::string_view name);

    // FindName confirmed on the disk, for a name about to be written or asked
    // about, which another program may have renamed or removed since the
    // folder was listed: the listing's answer must still be there (one lstat;
    // one more for an exact name the listing lacks), else the folder is read
    // again.
    std::string ConfirmName(const std::string& directory, std::string_view name);

    // Scans the directory afresh and returns its entries sorted without
    // regard to case ("." and ".." left out). False when it cannot be read.
    bool Scan(const std::string& directory, std::vector<Entry>& entries);

    void NoteCreated(const std::string& directory, const std::string& name);
    void NoteRemoved(const std::string& directory, const std::string& name);
    void Forget(const std::string& directory);
    void Clear();

private:
    struct Listing {
        FoldedNames names;
        bool readable = false;
    };

    // Lists the directory's names afresh. Which entries are directories is
    // read only by Scan, since learning it costs a stat for each link.
    static void ReadNames(const std::string& directory, Listing& listing);
    static std::string Lookup(const Listing& listing, std::string_view name);

    std::mutex mutex_;
    std::unordered_map<std::string, Listing> listings_;
};

// directory + "/" + name, without doubling the root's slash.
std::string JoinPosixPath(const std::string& directory, std::string_view name);

// The one cache of the process.
DirectoryCache& GetDirectoryCache();
