/*
 * Assembles a pack archive in one string: the stored contents, the header, the directory names,
 * the file names, the entries, and last the offset of the header. One pass over the files extends
 * contents, names and entries in step, so the n-th name belongs to the n-th entry. Reading the
 * layout goes backwards, from that last word to the header and from the header's name sizes to the
 * entries.
 */
#include "testing/PackArchiveWriter.h"

#include "foundation/Lzss.h"
#include "foundation/PackArchive.h"

#include <algorithm>
#include <memory>

namespace {

// Lowest byte first, whatever the byte order of the host: 0x2000 becomes 00 20 00 00.
void AppendU32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void AppendU16(std::string& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

// The block table followed by the blocks.
std::string CompressEntry(const std::string& content)
{
    auto codec = std::make_unique<Lzss>();
    // Rounded up: 16,384 bytes make one block, 16,385 make two, and empty content makes none,
    // which leaves both table and data empty.
    std::size_t blocks = (content.size() + kPackBlockSize - 1) / kPackBlockSize;
    std::string table, data;
    std::vector<std::uint8_t> encoded(Lzss::MaxEncodedSize(kPackBlockSize));
    for (std::size_t i = 0; i < blocks; ++i) {
        std::size_t start = i * kPackBlockSize;
        std::size_t length = std::min<std::size_t>(kPackBlockSize, content.size() - start);
        auto* source = reinterpret_cast<const std::uint8_t*>(content.data() + start);
        std::size_t size = codec->Encode(encoded, {source, length});
        // Offsets count from the start of the entry's stored bytes, so the whole table lies before
        // the first block. A record is 4 + 2 + 2 = 8 bytes; with two blocks the first one starts
        // at 16.
        AppendU32(table, static_cast<std::uint32_t>(blocks * kPackBlockRecordSize + data.size()));
        AppendU16(table, 0);
        // A stream of equal size counts as not shrunk. A real compressed count is thus below the
        // block length and fits in 16 bits, and 0 is free to mark a raw block.
        if (size >= length) {
            AppendU16(table, 0);
            data.append(content, start, length);
        } else {
            AppendU16(table, static_cast<std::uint16_t>(size));
            data.append(reinterpret_cast<const char*>(encoded.data()), size);
        }
    }
    return table + data;
}

} // namespace

std::string MakePackArchive(const std::vector<PackFileSpec>& files, const PackArchiveOptions& options)
{
    std::vector<std::string> directories = options.extraDirectories;
    std::string archive, fileNames, entries;
    for (const PackFileSpec& file : files) {
        std::size_t split = file.path.find_last_of('\\');
        // A file in the root keeps -1, which is stored as 0xFFFF.
        std::int16_t index = -1;
        if (split != std::string::npos) {
            std::string directory = file.path.substr(0, split);
            auto it = std::find(directories.begin(), directories.end(), directory);
            // Taken before the push, which can invalidate `it`. For a new directory the distance
            // is the old list size, exactly the index it gets. Names are compared exactly,
            // including case.
            index = static_cast<std::int16_t>(it - directories.begin());
            if (it == directories.end())
                directories.push_back(directory);
        }
        std::string stored = (file.flags & kPackEntryCompressed) ? CompressEntry(file.content) : file.content;
        // The archive's size before the content is appended is the content's offset, so this must
        // come before `archive += stored`.
        AppendU32(entries, static_cast<std::uint32_t>(archive.size()));
        AppendU32(entries, static_cast<std::uint32_t>(stored.size()));
        AppendU32(entries, static_cast<std::uint32_t>(file.content.size()));
        AppendU16(entries, static_cast<std::uint16_t>(index));
        AppendU16(entries, file.flags);
        archive += stored;
        fileNames += file.path.substr(split == std::string::npos ? 0 : split + 1);
        fileNames += '\0';
    }
    std::string directoryNames;
    for (const std::string& directory : directories) {
        directoryNames += directory;
        directoryNames += '\0';
    }
    // The header starts where the contents end; its offset has to be saved before the first header
    // word is appended.
    auto header = static_cast<std::uint32_t>(archive.size());
    AppendU32(archive, 0);
    AppendU32(archive, options.version);
    AppendU32(archive, static_cast<std::uint32_t>(directoryNames.size()));
    AppendU32(archive, static_cast<std::uint32_t>(directories.size()));
    AppendU32(archive, static_cast<std::uint32_t>(fileNames.size()));
    AppendU32(archive, static_cast<std::uint32_t>(files.size()));
    archive += directoryNames + fileNames + entries;
    AppendU32(archive, header);
    return archive;
}

PackArchiveLayout ReadPackArchiveLayout(const std::string& archive)
{
    PackArchiveLayout layout;
    // The last four bytes hold the header's offset, so the archive must be at least that long.
    layout.header = GetU32(archive, archive.size() - 4);
    // Words at 8 and 16 are the sizes of the directory and file names. For a header at 100 with
    // its six words (24 bytes) and names of 10 and 20 bytes, the entries start at 154.
    layout.entries = layout.header + kPackHeaderSize + GetU32(archive, layout.header + 8) + GetU32(archive, layout.header + 16);
    return layout;
}
