// Building a mesh from its base file and level files.
#include "foundation/ChunkFile.h"
#include "foundation/FileStream.h"
#include "foundation/LogChannels.h"
#include "platform/win32/StringCompare.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshBufferPools.h"

#include <algorithm>
#include <cfloat>

namespace {

// Builds a whole mesh inside the constructor: the base file fixes the object count, system records
// and matrices, then each detail level is loaded from a file or shared with the level before it.
// The per-object arrays are sized before any object is loaded, because loading indexes them by
// object number. Type lists follow the loading, since they need the flags and counts of level 0.
// Materials, bounds and buffer uploads come last and work from those flags and lists.
std::uint32_t g_meshSerial = 0;

std::unique_ptr<ChunkFile> OpenLevelFile(const std::string& name)
{
    auto file = std::make_unique<ChunkFile>(name.c_str(), kChunkFileRead);
    if (file->GetMode() != kChunkFileRead)
        FatalError("File %s isn't valid chunk file", name.c_str());
    return file;
}

} // namespace

Mesh::Mesh(const char* path, std::uint32_t loadFlags, std::uint32_t secondKey)
    : pathHash_(HashName(path)), loadFlags_(loadFlags), id_(++g_meshSerial), secondKey_(secondKey)
{
    typeHeads_.fill(-1);
    path_ = path;
    auto source = std::make_unique<ChunkFile>(path, kChunkFileRead);
    if (source->GetMode() != kChunkFileRead)
        FatalError("Can't open mesh file %s", path);
    // Each chunk that is not a system chunk is one object, so 12 chunks with one system chunk give
    // 11 objects.
    objectCount_ = CountAllChunks(*source) - source->CountChunks(kMeshSystemChunk, -1);
    ReadSystemChunk(*source);
    ReadMatrices(*source);

    // With a bias of 2 this tries file 2, then file 1, and otherwise keeps the base file as the
    // source of level 0. Names and matrices have already been taken from the base file.
    for (int n = GetMeshLodBias(); n >= 1; --n) {
        std::string name = MeshLodFileName(path, n);
        if (FileExists(name.c_str())) {
            source.reset();
            source = OpenLevelFile(name);
            break;
        }
    }
    flags_.assign(objectCount_, 0);
    textureNames_.assign(objectCount_, std::nullopt);
    records_.assign(objectCount_, std::nullopt);
    nextOfType_.assign(objectCount_, -1);
    // Without a node record the names start unset and LoadObject fills them in. A record may name
    // more nodes than there are objects, but not fewer, as objects index the list.
    if (!hasNodeRecord_)
        nodes_.assign(objectCount_, kNoName);
    else if (GetNodeCount() < objectCount_)
        FatalError("Mesh %s is damaged: its node list names %d nodes for %d objects", path, GetNodeCount(),
                   objectCount_);

    LoadLod(*source, 0);
    source.reset();
    // With a bias of 3, levels 1 and 2 share level 0, and files are looked up again from level 3.
    for (int n = 1; n < GetMeshLodBias(); ++n)
        ShareLod(n, n - 1);
    for (int n = std::max(GetMeshLodBias(), 1); n < kMeshLevelCount; ++n) {
        std::string name = MeshLodFileName(path, n);
        if (!(loadFlags_ & kMeshLoadBaseOnly) && FileExists(name.c_str()))
            LoadLod(*OpenLevelFile(name), n);
        else
            ShareLod(n, n - 1);
    }

    BuildTypeLists();
    if (typeHeads_[kMeshClassCdm] == -1)
        LogCdm("No CDM_ object in file %s", path);
    if (loadFlags_ & kMeshLoadMaterials)
        AssignObjectMaterials({});
    ComputeBounds();
    if (MeshBufferPoolsExist())
        UploadTexturedObjects();
}

void Mesh::ReadMatrices(ChunkFile& file)
{
    matrices_.assign(objectCount_, Matrix4());
    for (Matrix4& matrix : matrices_)
        Matrix4Identity(matrix);
    int object = 0;
    for (bool found = file.FindChunk(nullptr, -1, kIterateAll); found; found = file.FindNextChunk()) {
        if (_stricmp(file.GetChunkName(), kMeshSystemChunk) == 0)
            continue;
        MeshElementReader reader(file);
        if (object == objectCount_)
            reader.Damaged("the file holds more than %d objects", objectCount_);
        // The six elements passed over are the header, texture name, positions, texture
        // coordinates, normals and faces, in the order LoadObject reads them.
        reader.Skip(6);
        reader.Read(&matrices_[object++], sizeof(Matrix4));
    }
}

void Mesh::BuildTypeLists()
{
    typeHeads_.fill(-1);
    for (int i = 0; i < objectCount_; ++i) {
        std::uint32_t& flags = flags_[i];
        // Must come before the class is chosen, so that such an object is neither given a material
        // nor uploaded as textured.
        if (flags & kMeshCdm)
            flags &= ~kMeshTextured;
        const MeshObjectLevel& base = Object(0, i);
        if (base.vertexCount == 0 || base.faceCount == 0)
            flags |= kMeshEmpty;
        // Each object goes to the front of its list, so objects 2 and 5 of one class are walked as
        // 5, 2, -1.
        int typeClass = MeshTypeClass(flags);
        nextOfType_[i] = typeHeads_[typeClass];
        typeHeads_[typeClass] = i;
    }
}

void Mesh::ComputeBounds()
{
    Vector3 minimum{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector3 maximum{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = GetFirstOfType(GetBoundsTypeClass()); i != -1; i = GetNextOfType(i)) {
        for (const Vector3& p : Object(0, i).positions) {
            minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
            maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
        }
    }
    boundsCentre_ = (minimum + maximum) * 0.5f;
    // Half the diagonal of the box: half extents of 1, 2 and 2 give a radius of 3.
    boundsRadius_ = Vec3Length((maximum - minimum) * 0.5f);
}

void Mesh::AssignObjectMaterials(const std::vector<NamedStringList>& excluded)
{
    if (secondKey_ == 0 || materials_)
        return;
    std::size_t slash = path_.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    materials_.emplace(objectCount_, nullptr);
    std::vector<bool> wanted(objectCount_, true);
    for (const NamedStringList& list : excluded) {
        for (const std::string& text : list.texts) {
            // Names are compared as handles from the shared table. Only the first objectCount_
            // nodes are searched, because later ones have no entry in wanted.
            NameHandle name = ObjectNameTable().AddName(text.c_str());
            auto found = std::find(nodes_.begin(), nodes_.begin() + objectCount_, name);
            if (found != nodes_.begin() + objectCount_)
                wanted[found - nodes_.begin()] = false;
        }
    }
    for (int i = 0; i < objectCount_; ++i)
        if (wanted[i] && (flags_[i] & kMeshTextured))
            (*materials_)[i] = LoadMaterialForTexture((folder + textureNames_[i].value_or("") + ".mtl").c_str());
}
