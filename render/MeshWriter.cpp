// Writing one level of a loaded mesh as a complete mesh file.
#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace {

// A record in the system chunk is this header element followed by count data elements, so count
// has to equal the number of elements the caller adds after it.
void AddRecordHeader(ChunkFile& file, std::uint32_t type, std::uint32_t count)
{
    MeshSystemRecord record{type, count};
    file.AddElement(&record, sizeof record);
}

} // namespace

// The material's file name decides, so a material the editor gave the object
// is saved; a mesh loaded without materials keeps the name it was read with.
// Readers take the name only from a textured object, so an object without the
// flag (a CDM_ object loses it on loading) is written with "(none)".
std::string Mesh::SavedTextureName(int object) const
{
    if (const Material* material = GetObjectMaterial(object))
        return TextureNameOfMaterial(material->name.c_str());
    if (!(flags_[object] & kMeshTextured) || !textureNames_[object])
        return kNoTextureName;
    return *textureNames_[object];
}

bool Mesh::Save(int level, const char* path, std::string* failure) const
{
    // This is tested before the ChunkFile is made, so a refused save does not touch the file at
    // path.
    if (!(loadFlags_ & kMeshLoadEditorData)) {
        LogError("Mesh %s was loaded without editor data and can't be saved", path_.c_str());
        if (failure)
            *failure = "the mesh was loaded without its editor data";
        return false;
    }
    ChunkFile file(path, kChunkFileWrite);
    // Any mode other than write here means the file can't be written; that case and a failed
    // WriteDirectory both fall through to the error report below.
    if (file.GetMode() == kChunkFileWrite) {
        SaveSystemChunk(file, level);
        for (int i = 0; i < objectCount_; ++i)
            SaveObject(file, level, i);
        // The directory goes out last, once the system chunk and every object chunk have been
        // added.
        if (file.WriteDirectory())
            return true;
    }
    LogError("Can't write mesh file %s: %s", path, file.GetWriteFailure().c_str());
    if (failure)
        *failure = file.GetWriteFailure();
    return false;
}

void Mesh::SaveSystemChunk(ChunkFile& file, int level) const
{
    const LevelStrings& strings = levelStrings_[level];
    file.BeginChunk(kMeshSystemChunk, -1);
    // A level without a text still writes one string, the unknown-level text, so the count of 1
    // holds.
    AddRecordHeader(file, kMeshLevelString, 1);
    AddStringElement(file, strings.text ? *strings.text : kUnknownLevelString);
    if (!strings.list.empty()) {
        AddRecordHeader(file, kMeshLevelStringList, static_cast<std::uint32_t>(strings.list.size()));
        for (const std::string& text : strings.list)
            AddStringElement(file, text);
    }
    // With equal counts the object chunks already carry these names, in index order, because
    // SaveObject names its chunk with GetObjectName too. Only a differing node count needs the
    // separate list.
    if (GetNodeCount() != objectCount_) {
        AddRecordHeader(file, kMeshNodeNames, static_cast<std::uint32_t>(GetNodeCount()));
        for (int node = 0; node < GetNodeCount(); ++node)
            AddStringElement(file, GetObjectName(node));
    }
    if (overrides_) {
        // The header precedes its data, so the set entries are counted first. Each gives two
        // elements, index and text: overrides on objects 1 and 3 make a header count of 4, then 1,
        // text, 3, text. The second loop indexes by object, so overrides_ must hold objectCount_
        // entries.
        std::uint32_t count = 0;
        for (const std::optional<std::string>& text : *overrides_)
            count += text ? 1 : 0;
        AddRecordHeader(file, kMeshTextureOverrides, 2 * count);
        for (int i = 0; i < objectCount_; ++i) {
            if ((*overrides_)[i]) {
                AddU32Element(file, static_cast<std::uint32_t>(i));
                AddStringElement(file, *(*overrides_)[i]);
            }
        }
    }
    file.EndChunk();
}

// Elements are told apart by position, so their order is part of the format. The matrix is the
// seventh and the record or tangent frames the eighth; the face values come ninth, or twelfth when
// the three skinning arrays stand before them.
void Mesh::SaveObject(ChunkFile& file, int level, int object) const
{
    const MeshObjectLevel& lod = Object(level, object);
    const std::uint32_t flags = flags_[object];
    // Only the base file's element 8 can be the object record.
    const bool record = level == 0 && (flags & kMeshObjectRecord) && records_[object];
    // The stored flags must describe what is written: run-time bits are dropped, and the record
    // bit stays only if element 8 really is the record and not the tangent frames.
    std::uint32_t stored = flags & ~kMeshRuntimeBits;
    if (!record)
        stored &= ~kMeshObjectRecord;

    file.BeginChunk(GetObjectName(object), -1);
    MeshObjectHeader header{stored, static_cast<std::uint32_t>(lod.vertexCount),
                            static_cast<std::uint32_t>(lod.faceCount)};
    file.AddElement(&header, sizeof header);
    AddStringElement(file, SavedTextureName(object));
    AddArrayElement(file, lod.positions);
    AddArrayElement(file, lod.texCoords);
    AddArrayElement(file, lod.normals);
    AddArrayElement(file, lod.faces);
    // The matrix is kept per object, not per level, so each level's file gets the same one.
    file.AddElement(&matrices_[object], sizeof(Matrix4));
    if (record)
        file.AddElement(&*records_[object], sizeof(MeshObjectRecord));
    else
        AddArrayElement(file, lod.tangentFrames);
    if (flags & kMeshSkinned) {
        AddArrayElement(file, lod.weights);
        AddArrayElement(file, lod.boneIndices);
        AddArrayElement(file, lod.runs);
    }
    AddArrayElement(file, lod.faceValues);
    file.EndChunk();
}
