#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

    // Scans the directory afresh and returns its entries sorted without
    // regard to case ("." and ".." left out). False when it cannot be read.
    bool Scan(const std::string& directory, std::vector<Entry>& entries);

    void NoteCreated(const std::string& directory, const std::string& name, bool isDirectory);
    void NoteRemoved(const std::string& directory, const std::string& name);
    void Forget(const std::string& directory);
    void Clear();

private:
    struct Listing {
        std::vector<Entry> entries;
        std::unordered_set<std::string> exact;
        std::unordered_map<std::string, std::string> folded; // lower case -> real name
        bool readable = false;
    };

    // statLinks: whether links and entries of unknown type are looked at to
    // learn which are directories (else they count as files).
    Listing* Load(const std::string& directory, bool rescan, bool statLinks);
    static void Index(Listing& listing, const std::string& name);
    static std::string Lookup(const Listing& listing, std::string_view name);

    std::mutex mutex_;
    std::unordered_map<std::string, Listing> listings_;
};

// directory + "/" + name, without doubling the root's slash.
std::string JoinPosixPath(const std::string& directory, std::string_view name);

// The one cache of the process.
DirectoryCache& GetDirectoryCache();
