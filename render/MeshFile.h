#pragma once
#include "foundation/FreshPages.h"
#include "foundation/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ChunkFile;

// The .msh layout: a "system" chunk of typed records and one chunk per
// object, all with id -1. Level files ("_lod%d.msh") have the same layout.

constexpr int kMeshLevelCount = 5;
constexpr int kMaxBonesPerVertex = 4;
// System-chunk strings are copied through a buffer of this size.
constexpr std::size_t kMeshStringBufferSize = 256;
constexpr char kMeshSystemChunk[] = "system";
constexpr char kNoTextureName[] = "(none)";
constexpr char kUnknownLevelString[] = "UNKNOWN";

enum MeshObjectFlag : std::uint32_t {
    kMeshRigid = 0x1,
    kMeshSkinned = 0x2,
    kMeshTextured = 0x4,
    kMeshDummy = 0x8,
    kMeshCdm = 0x10,
    kMeshHidden = 0x20,
    kMeshObjectRecord = 0x80, // base-file element 8 is the 20-byte record
    kMeshEmpty = 0x2000,
    kMeshRuntime10000 = 0x10000,
};
// Level files must agree with the base file in these bits.
constexpr std::uint32_t kMeshTypeBits = 0x1F;
// Never stored: readers clear them, the writer drops them.
constexpr std::uint32_t kMeshRuntimeBits = kMeshEmpty | kMeshRuntime10000;

enum MeshSystemRecordType : std::uint32_t {
    kMeshNodeNames = 1,
    kMeshTextureOverrides = 2,
    kMeshLevelString = 3,
    kMeshLevelStringList = 4,
};

struct MeshSystemRecord {
    std::uint32_t type;
    std::uint32_t count;
};
struct MeshObjectHeader {
    std::uint32_t flags;
    std::uint32_t vertexCount;
    std::uint32_t faceCount;
};
struct MeshTexCoord {
    float u, v;
};
struct MeshTriangle {
    std::uint16_t index[3];
};
struct SkinRun {
    std::int32_t influenceCount;
    std::int32_t vertexCount;
};
struct TangentFrame {
    Vector3 tangent, binormal, normal;
};
// Carried unchanged, never interpreted.
struct MeshObjectRecord {
    std::uint8_t bytes[20];
};
static_assert(sizeof(MeshObjectHeader) == 12 && sizeof(MeshTexCoord) == 8 && sizeof(MeshTriangle) == 6);
static_assert(sizeof(SkinRun) == 8 && sizeof(TangentFrame) == 36 && sizeof(MeshObjectRecord) == 20);

// Level 0: the path; 1 to 4: everything from the last '.' replaced by
// "_lod<n>.msh" (a path without '.' unchanged); 5 or more: "".
std::string MeshLodFileName(const char* path, int level);

// Every chunk of the file, whatever its name; moves the chunk walk.
int CountAllChunks(ChunkFile& file);

// The words of the bits 0x1 to 0x20 set in `bits`, each followed by a blank.
std::string DescribeMeshTypeBits(std::uint32_t bits);

// The texture name written for a material file: folder and extension removed.
std::string TextureNameOfMaterial(const char* materialName);

// Reads the elements of the current chunk in order. Each element must have
// exactly the size its content needs; anything else is a FatalError naming
// the file and the chunk, so a damaged file never reaches the mesh arrays.
// The error ends the program unless a fatal-error callback is set: the
// editor's RunRefusingFatalErrors turns it into a refusal of the file.
class MeshElementReader {
public:
    explicit MeshElementReader(ChunkFile& file);

    bool AtEnd() const;
    int Remaining() const;
    void Skip(std::uint64_t count = 1);
    void Read(void* out, std::uint64_t byteCount);
    std::uint32_t ReadU32();
    // At most 255 characters; the text up to its first NUL.
    std::string ReadString();

    template <typename T, typename A> void ReadArray(std::vector<T, A>& out, std::uint64_t count)
    {
        CheckSize(count * sizeof(T));
        SizeFreshArray(out, count);
        Read(out.data(), count * sizeof(T));
    }

    // The whole next element, whose size must be a multiple of the item size.
    template <typename T, typename A> void ReadWhole(std::vector<T, A>& out)
    {
        std::uint32_t size = NextSize();
        if (size % sizeof(T) != 0)
            Damaged("element %d has %u bytes, not a multiple of %zu", Position(), size, sizeof(T));
        ReadArray(out, size / sizeof(T));
    }

    // 1-based number of the next element, for messages.
    int Position() const { return next_ + 1; }
    // The size of the next element, which must exist.
    std::uint32_t NextSize();
    [[noreturn]] void Damaged(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void CheckSize(std::uint64_t byteCount);

    ChunkFile& file_;
    int next_ = 0;
};

// Adds arrays as single elements of the open chunk.
void AddBytesElement(ChunkFile& file, const void* data, std::size_t byteCount);
template <typename T, typename A> void AddArrayElement(ChunkFile& file, const std::vector<T, A>& items)
{
    AddBytesElement(file, items.data(), items.size() * sizeof(T));
}
void AddStringElement(ChunkFile& file, const std::string& text);
void AddU32Element(ChunkFile& file, std::uint32_t value);
