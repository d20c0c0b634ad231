/*
 * Merges the contents of mounted archives into one sorted index and reads entries out of it. Mount
 * parses an archive and hands it to Merge, which keeps directories and files in the order
 * BinarySearch depends on. OpenEntry copies a file's record under an integer id, and ReadEntry
 * then fetches its data through a pooled archive handle, either by way of the entry's block cache
 * or straight into the caller's buffer. Records name their archive by its index in archives_, so
 * archives are only appended until UnmountAll clears everything together. Reads change shared
 * state, and nothing here locks it.
 */
#include "foundation/PackFileSystem.h"

#include "foundation/FilePaths.h"
#include "foundation/Lzss.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WinPath.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// Components of a directory path: ".\" dropped, "..\" removing the preceding one.
std::string NormalizeDirectory(std::string_view directory)
{
    // For "a\.\b\..\c\" the parts end up as a and c, giving "a\c". A ".." with no ordinary part
    // before it is kept, and the empty part after a trailing backslash is dropped.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= directory.size() && !directory.empty()) {
        std::size_t end = directory.find('\\', start);
        if (end == std::string_view::npos)
            end = directory.size();
        std::string_view part = directory.substr(start, end - start);
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != "." && !(part.empty() && end == directory.size()))
            parts.push_back(part);
        start = end + 1;
    }
    std::string joined;
    for (std::string_view part : parts) {
        if (!joined.empty())
            joined += '\\';
        joined += part;
    }
    return joined;
}

std::string_view StripLeadingBackslash(const char* path)
{
    std::string_view view = path ? path : "";
    if (!view.empty() && view.front() == '\\')
        view.remove_prefix(1);
    return view;
}

template <typename Record>
bool NameBefore(const Record& a, const Record& b)
{
    return CompareNoCase(a.name, b.name) < 0;
}

// The records must already be in NameBefore's order. The pointer refers into the vector, so it is
// good only until the next Mount or UnmountAll.
template <typename Record>
const Record* BinarySearch(const std::vector<Record>& records, std::string_view name)
{
    auto it = std::lower_bound(records.begin(), records.end(), name,
                               [](const Record& r, std::string_view n) { return CompareNoCase(r.name, n) < 0; });
    return it != records.end() && CompareNoCase(it->name, name) == 0 ? &*it : nullptr;
}

} // namespace

PackFileSystem::PackFileSystem(int poolSize) : pool_(poolSize < 2 ? 16 : poolSize, -1) {}

PackFileSystem::~PackFileSystem() = default;

const PackFileSystem::Directory* PackFileSystem::FindDirectory(const std::string& name) const
{
    return BinarySearch(directories_, name);
}

const PackFileSystem::FileRecord* PackFileSystem::FindFile(const char* path) const
{
    // Only the directory part is normalised: "\data\..\maps\a.txt" looks for "a.txt" in "maps". A
    // path without a backslash is looked up in the root.
    std::string_view view = StripLeadingBackslash(path);
    std::size_t split = view.find_last_of('\\');
    std::string directory = split == std::string_view::npos ? std::string() : NormalizeDirectory(view.substr(0, split));
    std::string_view name = split == std::string_view::npos ? view : view.substr(split + 1);
    const Directory* found = FindDirectory(directory);
    return found ? BinarySearch(found->files, name) : nullptr;
}

int PackFileSystem::Mount(const char* archivePath, std::uint32_t flags)
{
    if (!archivePath)
        return kMountUnreadable;
    WinFile file = WinFile::OpenForReading(archivePath);
    if (!file.IsOpen())
        return kMountUnreadable;
    PackArchiveDirectory parsed;
    int result = ReadPackArchive(file, parsed);
    if (result != kMountOk)
        return result;
    archives_.push_back({ToPosixPath(archivePath), WinFile()});
    Merge(static_cast<int>(archives_.size() - 1), parsed, flags);
    return kMountOk;
}

// Adds the root, its entries, then every directory with its entries; names
// that exist (without regard to case) are reused, and a file that exists
// takes this archive's data unless flags bit 0 keeps the earlier one.
void PackFileSystem::Merge(int archive, const PackArchiveDirectory& parsed, std::uint32_t flags)
{
    std::unordered_map<std::string, std::size_t> directoryAt;
    for (std::size_t i = 0; i < directories_.size(); ++i)
        directoryAt.emplace(FoldCase(directories_[i].name), i);
    // Slot 0 collects the root's entries, whose directory is -1, and slot d + 1 those of the
    // archive's directory d.
    std::vector<std::vector<const PackEntry*>> byDirectory(parsed.directories.size() + 1);
    for (const PackEntry& entry : parsed.entries)
        byDirectory[static_cast<std::size_t>(entry.directory + 1)].push_back(&entry);

    for (std::size_t d = 0; d < byDirectory.size(); ++d) {
        std::string name = d == 0 ? std::string() : NormalizeDirectory(parsed.directories[d - 1]);
        // The emplaced value is the index a new directory would get; for a known name the map
        // keeps the old index. Two of the archive's directories that normalise to the same name
        // therefore share one record.
        auto [at, added] = directoryAt.emplace(FoldCase(name), directories_.size());
        if (added)
            directories_.push_back({name, {}});
        // Taken after the push_back above, which may move the directories.
        std::vector<FileRecord>& files = directories_[at->second].files;
        std::unordered_map<std::string, std::size_t> fileAt;
        for (std::size_t i = 0; i < files.size(); ++i)
            fileAt.emplace(FoldCase(files[i].name), i);
        for (const PackEntry* entry : byDirectory[d]) {
            // A name repeated within one archive is treated like one from an earlier archive. A
            // replaced file keeps the spelling that came first.
            auto [f, fresh] = fileAt.emplace(FoldCase(entry->name), files.size());
            if (fresh)
                files.push_back({entry->name, *entry, archive});
            else if (!(flags & 1))
                files[f->second] = {files[f->second].name, *entry, archive};
        }
        // fileAt holds positions, so sorting has to wait until this directory's entries are all
        // in. The directories are sorted after the loop for the same reason.
        std::stable_sort(files.begin(), files.end(), NameBefore<FileRecord>);
    }
    std::stable_sort(directories_.begin(), directories_.end(), NameBefore<Directory>);
}

void PackFileSystem::UnmountAll()
{
    archives_.clear();
    directories_.clear();
    // Pool slots and opened entries refer to archives by index and would point at nothing once
    // archives_ is empty. Ids start again from 0, so callers must not keep old ones.
    std::fill(pool_.begin(), pool_.end(), -1);
    entries_.clear();
    nextId_ = 0;
}

bool PackFileSystem::FindEntry(const char* path, bool* packFirst) const
{
    const FileRecord* file = FindFile(path);
    if (file && packFirst)
        *packFirst = (file->entry.flags & kPackEntryPackFirst) != 0;
    return file != nullptr;
}

bool PackFileSystem::HasDirectory(const char* path) const
{
    return FindDirectory(NormalizeDirectory(StripLeadingBackslash(path))) != nullptr;
}

bool PackFileSystem::ListFiles(const char* directory, const char* pattern,
                               std::unique_ptr<PackIterator>& iterator) const
{
    // The iterator stores only a position in the sorted list. Pass the same directory each time,
    // and start afresh after a mount, which may shift the positions.
    if (!iterator)
        iterator = std::make_unique<PackIterator>();
    const Directory* found = FindDirectory(NormalizeDirectory(StripLeadingBackslash(directory)));
    while (found && iterator->next < found->files.size()) {
        const FileRecord& file = found->files[iterator->next++];
        if (MatchWildcard(pattern, file.name.c_str())) {
            iterator->name = file.name;
            return true;
        }
    }
    return false;
}

bool PackFileSystem::ListDirectories(const char* directory, const char* pattern,
                                     std::unique_ptr<PackIterator>& iterator) const
{
    if (!iterator)
        iterator = std::make_unique<PackIterator>();
    std::string parent = NormalizeDirectory(StripLeadingBackslash(directory));
    // For parent "data", skip is 5: "data\maps" leaves "maps", while "data\maps\old" leaves
    // "maps\old" and is rejected for its backslash.
    std::size_t skip = parent.empty() ? 0 : parent.size() + 1;
    while (iterator->next < directories_.size()) {
        const std::string& name = directories_[iterator->next++].name;
        if (name.size() <= skip || EqualsNoCase(name, parent))
            continue;
        // The backslash check keeps "database" from passing as a child of "data".
        if (!parent.empty() && (!EqualsNoCase(std::string_view(name).substr(0, parent.size()), parent) ||
                                name[parent.size()] != '\\'))
            continue;
        std::string last = name.substr(skip);
        if (last.find('\\') == std::string::npos && MatchWildcard(pattern, last.c_str())) {
            iterator->name = last;
            return true;
        }
    }
    return false;
}

int PackFileSystem::OpenEntry(const char* path, int cacheSize)
{
    const FileRecord* file = FindFile(path);
    if (!file)
        return -1;
    while (entries_.count(nextId_) || nextId_ < 0)
        nextId_ = nextId_ < 0 ? 0 : nextId_ + 1;
    int id = nextId_++;
    OpenedEntry& opened = entries_[id];
    // The record is copied, so a later mount that replaces or reorders files leaves this entry
    // reading its original data.
    opened.file = *file;
    // A compressed entry ignores cacheSize because its blocks are decoded whole. A stored entry
    // opened with 0 or less keeps an empty cache, which ReadEntry takes as the sign to read
    // directly.
    if (file->entry.flags & kPackEntryCompressed)
        opened.blockSize = kPackBlockSize;
    else if (cacheSize > 0)
        opened.blockSize = static_cast<std::uint32_t>(cacheSize);
    opened.cache.resize(opened.blockSize);
    return id;
}

PackFileSystem::OpenedEntry* PackFileSystem::Find(int id)
{
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

std::uint32_t PackFileSystem::EntrySize(const OpenedEntry& opened) const
{
    const PackEntry& entry = opened.file.entry;
    return entry.flags & kPackEntryCompressed ? entry.contentSize : entry.storedSize;
}

const WinFile* PackFileSystem::AcquireHandle(int archive)
{
    Archive& target = archives_[static_cast<std::size_t>(archive)];
    auto slot = std::find(pool_.begin(), pool_.end(), archive);
    if (slot == pool_.end() || !target.handle.IsOpen()) {
        slot = std::find(pool_.begin(), pool_.end(), -1);
        if (slot == pool_.end()) {
            slot = pool_.end() - 1;
            // No slot is free, so the last one, the least recently used, gives up its archive's
            // handle.
            archives_[static_cast<std::size_t>(*slot)].handle.Close();
        }
        // If opening fails the slot is marked free, so that the pool does not list an archive
        // without an open handle.
        target.handle = WinFile::OpenForReading(target.path);
        *slot = target.handle.IsOpen() ? archive : -1;
        if (!target.handle.IsOpen())
            return nullptr;
    }
    // Moves the used slot to the front: with archive 2 in use, 3, 1, 2, -1 becomes 2, 3, 1, -1.
    std::rotate(pool_.begin(), slot, slot + 1);
    return &target.handle;
}

// Fills `destination` with the whole of block `block`; false on a short read
// or a block that decodes short.
bool PackFileSystem::LoadBlock(OpenedEntry& opened, const WinFile& file, std::uint32_t block, std::uint8_t* destination)
{
    const PackEntry& entry = opened.file.entry;
    std::int64_t base = entry.dataOffset;
    if (!(entry.flags & kPackEntryCompressed)) {
        // The last block may be short: with 4,096-byte blocks, block 2 of a 10,000-byte entry
        // starts at 8,192 and holds 1,808 bytes. The caller must pass a block that starts inside
        // the entry.
        std::uint32_t start = block * opened.blockSize;
        std::uint32_t length = std::min(opened.blockSize, entry.storedSize - start);
        return file.ReadAt(destination, length, base + start) == length;
    }
    const PackBlock& record = entry.blocks[block];
    std::uint32_t length = PackBlockLength(entry, block);
    if (record.compressedSize == 0)
        return file.ReadAt(destination, length, base + record.offset) == length;
    compressed_.resize(record.compressedSize);
    if (file.ReadAt(compressed_.data(), compressed_.size(), base + record.offset) != compressed_.size())
        return false;
    return Lzss::Decode(std::span(destination, length), compressed_) == length;
}

int PackFileSystem::ReadEntry(int id, void* buffer, int n)
{
    OpenedEntry* opened = Find(id);
    if (!opened || n <= 0 || !buffer)
        return 0;
    std::uint32_t size = EntrySize(*opened);
    // SeekEntry's clamp and the advances below keep position within size, so the subtraction
    // cannot wrap. At the end count is 0 and no handle is acquired.
    std::uint32_t count = std::min(static_cast<std::uint32_t>(n), size - opened->position);
    const WinFile* file = count ? AcquireHandle(opened->file.archive) : nullptr;
    if (!file)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (opened->cache.empty()) {
        std::size_t got = file->ReadAt(out, count, std::int64_t{opened->file.entry.dataOffset} + opened->position);
        opened->position += static_cast<std::uint32_t>(got);
        return static_cast<int>(got);
    }
    std::uint32_t done = 0;
    const std::uint32_t blockSize = opened->blockSize;
    while (done < count) {
        // Reading 1,000 bytes from position 16,000 with 16,384-byte blocks takes 384 bytes from
        // block 0, then 616 from block 1.
        std::uint32_t block = opened->position / blockSize;
        std::uint32_t offset = opened->position % blockSize;
        std::uint32_t length = std::min(blockSize, size - block * blockSize);
        std::uint32_t want = std::min(count - done, length - offset);
        // A whole block that is not cached goes straight to the caller's buffer, leaving the
        // cached block in place.
        if (opened->cachedBlock != block && offset == 0 && want == length) {
            if (!LoadBlock(*opened, *file, block, out + done))
                break;
        } else {
            if (opened->cachedBlock != block) {
                // Invalidated first because a failed load may already have overwritten part of the
                // cache.
                opened->cachedBlock = -1;
                if (!LoadBlock(*opened, *file, block, opened->cache.data()))
                    break;
                opened->cachedBlock = block;
            }
            std::memcpy(out + done, opened->cache.data() + offset, want);
        }
        done += want;
        opened->position += want;
    }
    return static_cast<int>(done);
}

int PackFileSystem::SeekEntry(int id, int offset, int origin)
{
    OpenedEntry* opened = Find(id);
    if (!opened || origin < 0 || origin > 2)
        return -1;
    std::int64_t size = EntrySize(*opened);
    std::int64_t base = origin == 0 ? 0 : origin == 1 ? opened->position : size;
    // The sum is 64-bit, so it cannot overflow before the clamp: on a 100-byte entry, 10 past the
    // end gives 100. Positions fit in an int because larger entries are refused at mount.
    std::int64_t position = std::clamp<std::int64_t>(base + offset, 0, size);
    opened->position = static_cast<std::uint32_t>(position);
    return static_cast<int>(position);
}

int PackFileSystem::GetEntrySize(int id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? -1 : static_cast<int>(it->second.file.entry.contentSize);
}

void PackFileSystem::CloseEntry(int id)
{
    entries_.erase(id);
}

int PackFileSystem::OpenRawHandle(const char* path, std::uint32_t* size)
{
    const FileRecord* file = FindFile(path);
    if (!file || (file->entry.flags & kPackEntryCompressed))
        return -1;
    // A separate descriptor rather than a pooled one, so neither eviction nor the reads of other
    // entries disturb it. It does not stop at the entry's end; the caller has to count the bytes.
    WinFile handle = WinFile::OpenForReading(archives_[static_cast<std::size_t>(file->archive)].path);
    if (handle.Seek(file->entry.dataOffset, SEEK_SET) != file->entry.dataOffset)
        return -1;
    if (size)
        *size = file->entry.storedSize;
    return handle.Release();
}

PackFileSystem& GetPackFileSystem()
{
    static PackFileSystem packs(16);
    return packs;
}

int MountPack(const char* path, std::uint32_t flags)
{
    return GetPackFileSystem().Mount(path, flags);
}

void UnmountAllPacks()
{
    GetPackFileSystem().UnmountAll();
}
