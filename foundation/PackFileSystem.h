#pragma once
#include "foundation/PackArchive.h"
#include "platform/win32/WinFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The position of a pack listing (ListFiles, ListDirectories) and the name it
// yielded last. Made by the first call; the caller owns it.
struct PackIterator {
    std::size_t next = 0;
    std::string name;
};

// The manager of mounted pack archives: a sorted index of every mounted
// archive's directories and files, the open entries, and a pool of archive
// handles reused in least-recently-used order. Paths are relative Windows
// paths compared without regard to case.
class PackFileSystem {
public:
    // A pool of at least 2 handles; a smaller request gives 16.
    explicit PackFileSystem(int poolSize);
    ~PackFileSystem();
    PackFileSystem(const PackFileSystem&) = delete;
    PackFileSystem& operator=(const PackFileSystem&) = delete;

    // kMountOk, kMountUnreadable or kMountBadVersion; a refused archive adds
    // nothing. Flags bit 0: entries an earlier archive provides stay in place
    // of this archive's.
    int Mount(const char* archivePath, std::uint32_t flags);
    void UnmountAll();

    // True when a mounted archive holds the path; packFirst (may be null)
    // receives the entry's pack-first bit.
    bool FindEntry(const char* path, bool* packFirst) const;
    bool HasDirectory(const char* path) const;

    // The next file of `directory` whose name matches the pattern (MatchWildcard).
    bool ListFiles(const char* directory, const char* pattern, std::unique_ptr<PackIterator>& iterator) const;
    // The next directory directly below `directory` whose last component
    // matches the pattern; the iterator's name is that last component.
    bool ListDirectories(const char* directory, const char* pattern, std::unique_ptr<PackIterator>& iterator) const;

    // An open-entry id, or -1. Compressed entries read through a 16,384-byte
    // block cache; stored ones through a cache of `cacheSize` bytes when it is
    // greater than 0, else straight from the archive.
    int OpenEntry(const char* path, int cacheSize);
    // Bytes read, advancing the position by as many; fewer on a read error.
    int ReadEntry(int id, void* buffer, int n);
    // The new position, clamped to 0 to the entry's size; -1 for an id that
    // is not open or an origin other than 0, 1, 2.
    int SeekEntry(int id, int offset, int origin);
    // The content size; -1 for an id that is not open.
    int GetEntrySize(int id) const;
    void CloseEntry(int id);

    // A new descriptor of the entry's archive positioned at its data, owned
    // by the caller; `size` receives the stored size. -1 for a path no
    // archive holds and for compressed entries, whose data is not the file.
    int OpenRawHandle(const char* path, std::uint32_t* size);

private:
    struct FileRecord {
        std::string name;
        PackEntry entry;
        int archive = -1;
    };
    struct Directory {
        std::string name;
        std::vector<FileRecord> files; // sorted by name without regard to case
    };
    struct Archive {
        std::string path; // resolved when mounted
        WinFile handle;
    };
    struct OpenedEntry {
        FileRecord file;
        std::uint32_t position = 0;
        std::uint32_t blockSize = 0;
        std::int64_t cachedBlock = -1;
        std::vector<std::uint8_t> cache;
    };

    const Directory* FindDirectory(const std::string& name) const;
    const FileRecord* FindFile(const char* path) const;
    void Merge(int archive, const PackArchiveDirectory& parsed, std::uint32_t flags);
    const WinFile* AcquireHandle(int archive);
    std::uint32_t EntrySize(const OpenedEntry& opened) const;
    bool LoadBlock(OpenedEntry& opened, const WinFile& file, std::uint32_t block, std::uint8_t* destination);
    OpenedEntry* Find(int id);

    std::vector<Archive> archives_;
    std::vector<Directory> directories_; // sorted by name without regard to case
    std::vector<int> pool_;              // archive per handle slot (-1 free), most recent first
    std::unordered_map<int, OpenedEntry> entries_;
    int nextId_ = 0;
    std::vector<std::uint8_t> compressed_;
};

// The global manager (a pool of 16 handles), made on first use.
PackFileSystem& GetPackFileSystem();
int MountPack(const char* path, std::uint32_t flags);
void UnmountAllPacks();
