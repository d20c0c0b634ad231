// Reading the "system" chunk and the object chunks of one mesh file.
#include "foundation/ChunkFile.h"
#include "foundation/LargestValue.h"
#include "foundation/LogChannels.h"
#include "platform/win32/StringCompare.h"
#include "render/Mesh.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// Fills a mesh from chunk files: system chunks supply names, texture overrides and level strings,
// and each other chunk supplies one object. ReadSystemChunk takes the mesh-wide records, while
// LoadLod reads a level's strings and then passes the object chunks in file order to LoadObject,
// which calls LoadSkin for skinned ones. Elements are consumed in sequence, so whatever is not
// wanted must still be skipped. Level 0 has to be loaded first, because its flags decide how the
// other levels are read.
MeshSystemRecord ReadRecordHeader(MeshElementReader& reader)
{
    MeshSystemRecord record;
    reader.Read(&record, sizeof record);
    return record;
}

void CheckStringCount(MeshElementReader& reader, std::uint64_t count)
{
    // Each text takes an element of its own, so a count above what remains cannot be met. Testing
    // it here stops the caller's loop before it starts.
    if (count > static_cast<std::uint64_t>(reader.Remaining()))
        reader.Damaged("a record names %llu texts but %d elements follow", static_cast<unsigned long long>(count),
                       reader.Remaining());
}

bool IsSystemChunk(const char* name) { return _stricmp(name, kMeshSystemChunk) == 0; }

// Damaged unless every face's vertices are below vertexCount; the message names the first that is not.
void CheckFaceIndices(MeshElementReader& reader, std::span<const MeshTriangle> faces, std::uint32_t vertexCount)
{
    // One search for the largest index clears a good object; two faces are seen as six indices in
    // a row. The slower walk below runs just to find the index to report.
    if (faces.empty() || LargestValue({faces.data()->index, faces.size() * 3}) < vertexCount)
        return;
    for (const MeshTriangle& face : faces)
        for (std::uint16_t index : face.index)
            if (index >= vertexCount)
                reader.Damaged("a face uses vertex %u of %u", index, vertexCount);
}

// Damaged, naming the first bone index that is not a node.
[[noreturn]] void ReportBadBoneIndex(MeshElementReader& reader, std::span<const std::uint32_t> bones,
                                     std::size_t nodeCount)
{
    const auto bad = std::find_if(bones.begin(), bones.end(), [&](std::uint32_t bone) { return bone >= nodeCount; });
    reader.Damaged("bone %u of %zu nodes", bad == bones.end() ? 0u : *bad, nodeCount);
}

} // namespace

// Needs objectCount_ to be set, since the overrides are sized and checked by it. A file without a
// system chunk leaves hasNodeRecord_ as it was.
void Mesh::ReadSystemChunk(ChunkFile& file)
{
    if (!file.FindChunk(kMeshSystemChunk, -1, kIterateSameName))
        return;
    MeshElementReader reader(file);
    while (!reader.AtEnd()) {
        MeshSystemRecord record = ReadRecordHeader(reader);
        switch (record.type) {
        case kMeshNodeNames:
            CheckStringCount(reader, record.count);
            nodes_.clear();
            for (std::uint32_t i = 0; i < record.count; ++i)
                nodes_.push_back(ObjectNameTable().AddName(reader.ReadString().c_str()));
            // Set even for an empty list, so that the constructor still compares the node count
            // with the object count.
            hasNodeRecord_ = true;
            break;
        case kMeshTextureOverrides:
            // Zero has to leave here, because count - 1 is unsigned and would wrap in the loop
            // bound below. The bound rounds up to whole pairs: a count of 4 gives two.
            if (record.count == 0)
                break;
            overrides_.emplace(objectCount_);
            for (std::uint32_t pair = 0; pair < (record.count - 1) / 2 + 1; ++pair) {
                std::uint32_t object = reader.ReadU32();
                if (object >= static_cast<std::uint32_t>(objectCount_))
                    reader.Damaged("texture override for object %u of %d", object, objectCount_);
                (*overrides_)[object] = reader.ReadString();
            }
            break;
        case kMeshLevelString:
        case kMeshLevelStringList:
            // These records belong to a level and are read by ReadLevelStrings. Skipping their
            // elements brings the reader to the next record header.
            reader.Skip(record.count);
            break;
        default:
            FatalError("Unknown type of chunk found in mesh %s", file.GetFileName());
        }
    }
    file.EndChunk();
}

void Mesh::ReadLevelStrings(ChunkFile& file, int level)
{
    if (!file.FindChunk(kMeshSystemChunk, -1, kIterateSameName))
        return;
    LevelStrings& strings = levelStrings_[level];
    MeshElementReader reader(file);
    while (!reader.AtEnd()) {
        MeshSystemRecord record = ReadRecordHeader(reader);
        if (record.type == kMeshLevelString) {
            strings.text = reader.ReadString();
        } else if (record.type == kMeshLevelStringList) {
            CheckStringCount(reader, record.count);
            for (std::uint32_t i = 0; i < record.count; ++i)
                strings.list.push_back(reader.ReadString());
        } else if (static_cast<std::int32_t>(record.count) > 0) {
            // Mesh-wide records are passed over here, as ReadSystemChunk handles them. An unknown
            // type is not an error in this pass.
            reader.Skip(record.count);
        }
    }
    file.EndChunk();
}

// The n-th object chunk becomes object n, so a level file must list its objects in the order of
// the base file; the name check in LoadObject catches a mismatch.
void Mesh::LoadLod(ChunkFile& file, int level)
{
    if (!levels_[level])
        levels_[level] = std::make_shared<MeshLevel>();
    levels_[level]->fileName = file.GetFileName();
    levels_[level]->objects.assign(objectCount_, {});
    ReadLevelStrings(file, level);
    int object = 0;
    for (bool found = file.FindChunk(nullptr, -1, kIterateAll); found; found = file.FindNextChunk()) {
        if (IsSystemChunk(file.GetChunkName()))
            continue;
        // Tested before the call, as LoadObject would index the per-object arrays with this
        // number. Too few objects are caught after the loop.
        if (object == objectCount_)
            MeshElementReader(file).Damaged("the file holds more than the %d objects of %s", objectCount_,
                                            path_.c_str());
        LoadObject(file, level, object++);
    }
    if (object != objectCount_)
        FatalError("Mesh %s is damaged: it holds %d of the %d objects of %s", file.GetFileName(), object,
                   objectCount_, path_.c_str());
}

void Mesh::LoadObject(ChunkFile& file, int level, int object)
{
    const char* chunkName = file.GetChunkName();
    NameHandle name = ObjectNameTable().AddName(chunkName);
    // An unset name accepts the chunk's own. Once set, by the node record or by level 0, it must
    // match in each later file.
    if (nodes_[object] != kNoName && nodes_[object] != name)
        FatalError("Error in %s or %s object in chunk %s has invalid name", chunkName,
                   ObjectNameTable().GetName(nodes_[object]), file.GetFileName());
    nodes_[object] = name;

    MeshElementReader reader(file);
    MeshObjectHeader header;
    reader.Read(&header, sizeof header);
    MeshObjectLevel& lod = Object(level, object);
    // The counts are stored as signed 32-bit values, and anything larger would turn negative.
    if (header.vertexCount > 0x7FFFFFFF || header.faceCount > 0x7FFFFFFF)
        reader.Damaged("the object has %u vertices and %u faces", header.vertexCount, header.faceCount);
    lod.vertexCount = static_cast<std::int32_t>(header.vertexCount);
    lod.faceCount = static_cast<std::int32_t>(header.faceCount);
    if (level == 0) {
        flags_[object] = header.flags & ~kMeshRuntimeBits;
    } else {
        // The exclusive or leaves the bits that differ: 5 against 4 gives 1. A difference is just
        // a warning, and the flags of level 0 stay in force.
        std::uint32_t difference = (header.flags ^ flags_[object]) & kMeshTypeBits;
        if (difference)
            WarningBox("Object %s has different type in %s and %s files\n(%s)", chunkName, path_.c_str(),
                       file.GetFileName(), DescribeMeshTypeBits((header.flags ^ flags_[object]) & 0x3F).c_str());
        // Compares with the level just before, which must already be loaded or shared. An equal
        // count is accepted.
        if (lod.vertexCount > Object(level - 1, object).vertexCount)
            FatalError("In object %s lod %d(%s) is more vertices as base model", chunkName, level, file.GetFileName());
    }
    // Taken from level 0 and not from this file's header, so both must agree for the elements
    // below to be read as what they are.
    const std::uint32_t flags = flags_[object];
    const std::uint64_t vertices = header.vertexCount;
    const bool editorData = loadFlags_ & kMeshLoadEditorData;

    if (level == 0 && (flags & kMeshTextured))
        textureNames_[object] = reader.ReadString();
    else
        reader.Skip();
    reader.ReadArray(lod.positions, vertices);
    // When skipped, both arrays stay empty, so code that uses them later has to check their size.
    if ((flags & kMeshTextured) || editorData) {
        reader.ReadArray(lod.texCoords, vertices);
        reader.ReadArray(lod.normals, vertices);
    } else {
        reader.Skip(2);
    }
    reader.ReadArray(lod.faces, header.faceCount);
    CheckFaceIndices(reader, lod.faces, header.vertexCount);
    // This is the element from which ReadMatrices takes the object's matrix.
    reader.Skip();
    if (level == 0 && (flags & kMeshObjectRecord)) {
        MeshObjectRecord record;
        reader.Read(&record, sizeof record);
        records_[object] = record;
    } else if (editorData) {
        reader.ReadArray(lod.tangentFrames, vertices);
    } else {
        reader.Skip();
    }
    // The skin follows the faces because building the palette may split those faces by influence
    // count.
    if (flags & kMeshSkinned)
        LoadSkin(reader, level, object);
    if (editorData)
        reader.ReadArray(lod.faceValues, header.faceCount);
    else
        reader.Skip();
}

void Mesh::LoadSkin(MeshElementReader& reader, int level, int object)
{
    MeshObjectLevel& lod = Object(level, object);
    reader.ReadWhole(lod.weights);
    reader.ReadWhole(lod.boneIndices);
    reader.ReadWhole(lod.runs);
    const char* fileName = levels_[level]->fileName.c_str();
    std::uint64_t covered = 0;
    std::uint64_t entries = 0;
    // Two runs, 10 vertices with 2 bones and 5 vertices with 3, cover 15 vertices and need 35
    // entries. The sums are 64 bits wide so that large counts do not overflow.
    for (const SkinRun& run : lod.runs) {
        if (run.influenceCount > kMaxBonesPerVertex)
            FatalError("In mesh %s is used %d bones/vertex, but limit is only %d", fileName, run.influenceCount,
                       kMaxBonesPerVertex);
        // Comes before the casts below, where a negative count would become a huge unsigned one.
        if (run.influenceCount < 1 || run.vertexCount < 0)
            reader.Damaged("a skin run of %d vertices has %d bones", run.vertexCount, run.influenceCount);
        covered += static_cast<std::uint64_t>(run.vertexCount);
        entries += static_cast<std::uint64_t>(run.vertexCount) * static_cast<std::uint64_t>(run.influenceCount);
    }
    if (covered != static_cast<std::uint64_t>(lod.vertexCount))
        reader.Damaged("the skin runs cover %llu of %d vertices", static_cast<unsigned long long>(covered),
                       lod.vertexCount);
    // Later code steps through both arrays by run without checking their ends, so the lengths must
    // match exactly.
    if (lod.weights.size() != entries || lod.boneIndices.size() != entries)
        reader.Damaged("%zu weights and %zu bone indices for %llu influences", lod.weights.size(),
                       lod.boneIndices.size(), static_cast<unsigned long long>(entries));
    // The palette's walk over the bones finds one that is not a node.
    if (!BuildBonePalette(level, object))
        ReportBadBoneIndex(reader, lod.boneIndices, nodes_.size());
    // Relies on the palette step having shown that each bone is a node.
    BuildInfluenceSpans(level, object);
}
