/*
 * Builds level file names, reads the elements of a mesh file's chunks with strict size checks and
 * writes elements back. A MeshElementReader keeps its place in next_; a read first compares the
 * stored size with the wanted one, then copies, then steps on. A mismatch goes to Damaged, which
 * doesn't return, so the code after a check can rely on it.
 */
#include "render/MeshFile.h"

#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <span>

std::string MeshLodFileName(const char* path, int level)
{
    if (level == 0)
        return path;
    if (level >= kMeshLevelCount || level < 0)
        return {};
    std::string name = path;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    return name.substr(0, dot) + "_lod" + std::to_string(level) + ".msh";
}

int CountAllChunks(ChunkFile& file)
{
    int count = 0;
    for (bool found = file.FindChunk(nullptr, -1, kIterateAll); found; found = file.FindNextChunk())
        ++count;
    return count;
}

std::string DescribeMeshTypeBits(std::uint32_t bits)
{
    static const char* const kWords[] = {"rigid-type", "skinned-type", "texture-flag",
                                         "dummy-type", "CDM_-type",    "hidden-flag"};
    std::string out;
    // Bit i picks word i: 0x5 gives "rigid-type texture-flag ". Higher bits are ignored.
    for (int i = 0; i < 6; ++i)
        if (bits & (1u << i))
            out += std::string(kWords[i]) + " ";
    return out;
}

std::string TextureNameOfMaterial(const char* materialName)
{
    std::string name = materialName;
    // The folder goes first, or a dot in its name could cut the text: art.old\wood must give wood,
    // not art.
    std::size_t slash = name.rfind('\\');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

MeshElementReader::MeshElementReader(ChunkFile& file) : file_(file) {}

bool MeshElementReader::AtEnd() const { return next_ >= file_.GetElementCount(); }

int MeshElementReader::Remaining() const { return AtEnd() ? 0 : file_.GetElementCount() - next_; }

void MeshElementReader::Skip(std::uint64_t count)
{
    // The count is compared in 64 bits before the cast to int, and too large a count stops at the
    // end: with 3 elements left, Skip(5) skips 3.
    next_ = count >= static_cast<std::uint64_t>(Remaining()) ? file_.GetElementCount()
                                                              : next_ + static_cast<int>(count);
}

std::uint32_t MeshElementReader::NextSize()
{
    if (AtEnd())
        Damaged("element %d is missing", next_ + 1);
    return file_.GetElementSize(next_);
}

// ReadArray calls this before it sizes its vector, so a wrong count ends here rather than in a
// huge allocation.
void MeshElementReader::CheckSize(std::uint64_t byteCount)
{
    std::uint32_t size = NextSize();
    if (size != byteCount)
        Damaged("element %d has %u bytes instead of %llu", next_ + 1, size,
                static_cast<unsigned long long>(byteCount));
}

void MeshElementReader::Read(void* out, std::uint64_t byteCount)
{
    CheckSize(byteCount);
    if (!file_.ReadElement(next_, out, byteCount))
        Damaged("element %d can't be read", next_ + 1);
    ++next_;
}

std::uint32_t MeshElementReader::ReadU32()
{
    std::uint32_t value = 0;
    Read(&value, sizeof value);
    return value;
}

std::string MeshElementReader::ReadString()
{
    const int element = Position();
    const std::uint32_t size = NextSize();
    std::span<const std::uint8_t> bytes;
    // Larger elements aren't viewed, since the test below refuses them by size alone, even with an
    // early NUL.
    if (size <= kMeshStringBufferSize && !file_.ViewElement(next_, bytes))
        Damaged("element %d can't be read", element);
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    // 256 characters without a NUL would be written back as 257 bytes.
    if (size > kMeshStringBufferSize || end - bytes.begin() >= static_cast<std::ptrdiff_t>(kMeshStringBufferSize))
        Damaged("element %d is a text of more than %zu characters", element, kMeshStringBufferSize - 1);
    ++next_;
    return std::string(bytes.begin(), end);
}

void MeshElementReader::Damaged(const char* format, ...)
{
    char detail[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters and a NUL.
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    const char* chunk = file_.GetChunkName();
    FatalError("Mesh %s is damaged: %s in chunk %s", file_.GetFileName(), detail, chunk ? chunk : "(none)");
}

void AddBytesElement(ChunkFile& file, const void* data, std::size_t byteCount)
{
    // The size is narrowed to 32 bits, so an array must stay below 4 GiB.
    file.AddElement(data, static_cast<std::uint32_t>(byteCount));
}

void AddStringElement(ChunkFile& file, const std::string& text)
{
    // The NUL is stored too: 255 characters make 256 bytes, the most ReadString accepts.
    file.AddElement(text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

void AddU32Element(ChunkFile& file, std::uint32_t value)
{
    file.AddElement(&value, sizeof value);
}
