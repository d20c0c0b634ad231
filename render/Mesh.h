#pragma once
#include "foundation/Matrix4.h"
#include "foundation/NameTable.h"
#include "foundation/Vector3.h"
#include "render/BufferOwner.h"
#include "render/InfluenceSpan.h"
#include "render/MeshFile.h"
#include "render/NamedStringList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChunkFile;
class Material;

enum MeshLoadFlag : std::uint32_t {
    kMeshLoadEditorData = 0x1, // every object's UVs and normals, tangent frames, face values
    kMeshLoadMaterials = 0x2,
    kMeshLoadBaseOnly = 0x4,
    kMeshLoadPrivate = 0x8, // never found by a lookup, never released by the cache
};

enum MeshTypeClassId : int {
    kMeshClassDummy = 0,
    kMeshClassEmpty = 1,
    kMeshClassCdm = 2,
    kMeshClassTextured = 3,
    kMeshClassOther = 4,
    kMeshTypeClassCount = 5,
};
int MeshTypeClass(std::uint32_t flags);

enum MeshBlockSlot : int {
    kRigidVertexBlock = 0,
    kRigidTriangleBlock = 1,
    kSkin12VertexBlock = 2,
    kSkin12TriangleBlock = 3,
    kSkin34VertexBlock = 4,
    kSkin34TriangleBlock = 5,
    kMeshBlockCount = 6,
};

// One partition of a skinned object's triangles (0: at most 2 influences).
struct SkinFacePartition {
    std::int32_t triangleCount = 0;
    std::int32_t vertexCount = 0;
    std::vector<std::uint16_t> vertices;  // object vertex numbers
    std::vector<std::uint16_t> triangles; // three indices into `vertices` each
};

// One object at one level of detail. Arrays that were not loaded are empty.
struct MeshObjectLevel {
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    DefaultInitVector<Vector3> positions;
    DefaultInitVector<Vector3> normals;
    DefaultInitVector<MeshTexCoord> texCoords;
    DefaultInitVector<MeshTriangle> faces;
    DefaultInitVector<TangentFrame> tangentFrames;
    std::vector<SkinRun> runs;
    DefaultInitVector<float> weights;
    DefaultInitVector<std::uint32_t> boneIndices;
    DefaultInitVector<std::uint16_t> faceValues;
    std::array<InfluenceSpanList, kMaxBonesPerVertex> influenceSpans;
    std::vector<std::int32_t> paletteMap; // per node, -1 when unused
    std::vector<std::int32_t> palette;    // node per slot
    std::int32_t paletteSize = 0;
    std::array<BufferBlock*, kMeshBlockCount> blocks{};
    std::array<SkinFacePartition, 2> faceSplit;
};

// The geometry of one level; a level without a file of its own shares the
// previous level's.
struct MeshLevel {
    std::string fileName;
    std::vector<MeshObjectLevel> objects;
};

// Flags of Mesh::SkinObjectVertices and Mesh::TransformObjectVertices.
enum MeshDeformFlag : std::uint32_t {
    kDeformPositions = 0x1,
    kDeformNormals = 0x2,
    kDeformNormalize = 0x4, // unit normals when skinning; scale-corrected normals when rigid
};

struct MeshLodSettings {
    int forcedLevel = -1;
    bool lodOff = false;
    int levelBias = 0;
};
// The module's settings; nothing in the program changes them.
MeshLodSettings& GetMeshLodSettings();
int GetMeshLodBias();

// A loaded .msh with up to five levels of detail. Made only by MeshCache.
class Mesh : public BufferOwner {
public:
    Mesh(const char* path, std::uint32_t loadFlags, std::uint32_t secondKey);
    void OnBufferReleased(BufferBlock* block) override;
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Reading and writing the file format.
    void ReadSystemChunk(ChunkFile& file);
    void LoadLod(ChunkFile& file, int level);
    // Writes one level as a complete mesh file; needs load flag 1. False,
    // with a log entry that gives the reason, when the file could not be
    // written; `failure`, where given, gets that reason.
    bool Save(int level, const char* path, std::string* failure = nullptr) const;
    void ShareLod(int level, int previous);
    void AssignObjectMaterials(const std::vector<NamedStringList>& excluded);

    // Skin preprocessing of one skinned object, run after its skin is read.
    // False, with nothing built, when a bone index of the runs is not a node.
    bool BuildBonePalette(int level, int object);
    void BuildInfluenceSpans(int level, int object);
    // Deformed positions and normals of the object's V vertices. nodeMap
    // gives, per node of the node list, the index of its matrix.
    void SkinObjectVertices(int level, int object, const std::int32_t* nodeMap, const Matrix4* matrices,
                            Vector3* outPositions, Vector3* outNormals, std::uint32_t flags) const;
    // The rigid form: nodeMap is indexed by object number.
    void TransformObjectVertices(int level, int object, const std::int32_t* nodeMap, const Matrix4* matrices,
                                 Vector3* outPositions, Vector3* outNormals, std::uint32_t flags) const;
    void BuildTangentFrames(int level, int object);

    // Upload into the mesh buffer pools, which must exist.
    void SplitSkinnedFaces(int level, int object);
    void UploadObject(int object);

    NameHandle GetObjectNameIndex(int node) const { return nodes_[node]; }
    const char* GetObjectName(int node) const;
    int GetFirstOfType(int typeClass) const { return typeHeads_[typeClass]; }
    int GetNextOfType(int object) const { return nextOfType_[object]; }
    void RemoveFromTypeList(int object);
    void RelinkObjectType(int object);
    int GetBoundsTypeClass() const;

    const char* GetTextureOverride(int object) const;
    void SetTextureOverride(int object, const char* text);
    void ClearTextureOverrides();
    void AddLodString(int level, const char* text);
    bool HasSameNodes(const Mesh& other) const;
    int SelectLod(const Vector3& camera, const Vector3& object, int currentLevel, float fieldOfView) const;

    std::uint16_t* GetFaceValuePtr(int level, int object, int face) { return &Object(level, object).faceValues[face]; }
    Material* GetObjectMaterial(int object) const { return materials_ ? (*materials_)[object] : nullptr; }
    // Nothing for a mesh loaded without materials.
    void SetObjectMaterial(int object, Material* material) { if (materials_) (*materials_)[object] = material; }
    int GetVertexCount(int level, int object) const { return Object(level, object).vertexCount; }
    int GetPaletteSize(int level, int object) const { return Object(level, object).paletteSize; }
    int GetPaletteNode(int level, int object, int slot) const { return Object(level, object).palette[slot]; }
    const Vector3* GetPositions(int level, int object) const { return Data(Object(level, object).positions); }
    const Vector3* GetNormals(int level, int object) const { return Data(Object(level, object).normals); }
    const MeshTexCoord* GetTexCoords(int level, int object) const { return Data(Object(level, object).texCoords); }
    const TangentFrame* GetTangentFrames(int level, int object) const { return Data(Object(level, object).tangentFrames); }
    const MeshTriangle* GetFaces(int level, int object) const { return Data(Object(level, object).faces); }
    int GetVertexInfluenceCount(int level, int object, int vertex) const;
    const float* GetVertexWeights(int level, int object, int vertex) const;
    const std::uint32_t* GetVertexBoneIndices(int level, int object, int vertex) const;

    MeshObjectLevel& Object(int level, int object) { return levels_[level]->objects[object]; }
    const MeshObjectLevel& Object(int level, int object) const { return levels_[level]->objects[object]; }
    const MeshLevel& Level(int level) const { return *levels_[level]; }
    bool IsLevelShared(int level) const { return shared_[level]; }
    const std::optional<std::string>& GetLevelString(int level) const { return levelStrings_[level].text; }
    const std::vector<std::string>& GetLevelStringList(int level) const { return levelStrings_[level].list; }

    const std::string& GetPath() const { return path_; }
    std::uint32_t GetPathHash() const { return pathHash_; }
    std::uint32_t GetLoadFlags() const { return loadFlags_; }
    std::uint32_t GetSecondKey() const { return secondKey_; }
    std::uint32_t GetId() const { return id_; }
    int GetObjectCount() const { return objectCount_; }
    int GetNodeCount() const { return static_cast<int>(nodes_.size()); }
    std::uint32_t GetObjectFlags(int object) const { return flags_[object]; }
    void SetObjectFlags(int object, std::uint32_t flags) { flags_[object] = flags; }
    const char* GetTextureName(int object) const { return textureNames_[object] ? textureNames_[object]->c_str() : nullptr; }
    const Matrix4& GetObjectMatrix(int object) const { return matrices_[object]; }
    const MeshObjectRecord* GetObjectRecord(int object) const { return records_[object] ? &*records_[object] : nullptr; }
    const Vector3& GetBoundsCentre() const { return boundsCentre_; }
    float GetBoundsRadius() const { return boundsRadius_; }
    bool HasMaterials() const { return materials_.has_value(); }
    void ReplaceMaterial(Material* oldMaterial, Material* newMaterial);

    Mesh* next = nullptr; // the cache list

private:
    struct LevelStrings {
        std::optional<std::string> text;
        std::vector<std::string> list;
    };

    template <typename T, typename A> static const T* Data(const std::vector<T, A>& items) { return items.empty() ? nullptr : items.data(); }
    void LoadObject(ChunkFile& file, int level, int object);
    void LoadSkin(MeshElementReader& reader, int level, int object);
    void ReadLevelStrings(ChunkFile& file, int level);
    void ReadMatrices(ChunkFile& file);
    void BuildTypeLists();
    void ComputeBounds();
    std::size_t FirstInfluenceEntry(const MeshObjectLevel& lod, int vertex) const;
    void UploadTexturedObjects();
    void UploadRigid(MeshObjectLevel& lod);
    void UploadSkinned(MeshObjectLevel& lod);
    void ReleaseBufferBlocks();
    void SaveSystemChunk(ChunkFile& file, int level) const;
    void SaveObject(ChunkFile& file, int level, int object) const;
    std::string SavedTextureName(int object) const;

    std::string path_;
    std::array<std::shared_ptr<MeshLevel>, kMeshLevelCount> levels_;
    std::array<bool, kMeshLevelCount> shared_{};
    std::array<LevelStrings, kMeshLevelCount> levelStrings_;
    std::vector<std::optional<MeshObjectRecord>> records_;
    std::vector<Matrix4> matrices_;
    std::uint32_t pathHash_ = 0;
    Vector3 boundsCentre_{0, 0, 0};
    float boundsRadius_ = 0;
    std::array<int, kMeshTypeClassCount> typeHeads_;
    std::vector<int> nextOfType_;
    std::uint32_t loadFlags_;
    int objectCount_ = 0;
    std::vector<std::uint32_t> flags_;
    std::vector<std::optional<std::string>> textureNames_;
    std::uint32_t id_;
    std::vector<NameHandle> nodes_;
    bool hasNodeRecord_ = false;
    std::optional<std::vector<std::optional<std::string>>> overrides_;
    std::uint32_t secondKey_;
    std::optional<std::vector<Material*>> materials_;
};
