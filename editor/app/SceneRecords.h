#pragma once
#include "foundation/Vector3.h"
#include "render/MeshFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Material;
struct EmitterRecord;
struct MaterialRecord;

// Flags of a SceneObject.
enum : std::uint16_t {
    kSceneObjectRow = 0x01,       // a mesh object that can become current
    kSceneHeaderRow = 0x02,       // a material header row, no geometry
    kSceneShown = 0x04,           // drawn, its projections drawn and edited
    kSceneCollapsed = 0x08,       // inside a collapsed group of the Objects window
    kSceneWithoutMaterial = 0x10, // the object or header has no material
    kSceneMultiSelected = 0x20,   // multi-selected in the Objects window
};

// Flags of a ProjectionRecord.
enum : std::uint16_t {
    kProjectionSelected = 0x01,
    kProjectionMapped = 0x02,
    kProjectionVectorsSet = 0x04,
    kProjectionHidden = 0x08,
};

// UV corners that were never mapped hold this value; below the limit counts as unmapped.
constexpr float kUnmappedUv = -1234.0f;
constexpr float kUnmappedUvLimit = -1233.0f;
inline bool IsUnmappedUv(float u, float v) { return u < kUnmappedUvLimit || v < kUnmappedUvLimit; }

// One triangle of a scene object. Plain data, so that an object's array of
// them is written once when a mesh opens: `new FaceRecord[n]` leaves them
// unset, `new FaceRecord[n]()`, `FaceRecord{}` and vectors zero them.
struct FaceRecord {
    std::uint16_t faceValue;       // the mesh's per-face value: the projection in the file
    std::uint16_t projectionIndex; // the ProjectionRecord that holds the triangle
    std::uint32_t fileIndex;       // the triangle's place before the load reordered them
    std::uint8_t cornerMarks[3];
};

// One UV projection; its triangles are consecutive.
struct ProjectionRecord {
    std::uint16_t flags = 0;
    std::uint32_t triangleCount = 0;
    std::uint32_t firstTriangle = 0;
    float normal[3] = {};
    float up[3] = {};
    std::uint32_t colour = 0; // three random bytes in bits 0 to 23
    float cylinderRect[4] = {}; // min u, min v, max u, max v
};

// One undo step of one object: what a UV edit may change. The mesh's
// arrays are held as the mesh holds them, so a swap exchanges them; the
// record's own arrays (influence counts, face records, projections) are
// allocated with new[] and freed with the record's arrays.
struct UvUndoSnapshot {
    DefaultInitVector<MeshTexCoord> uvs;
    DefaultInitVector<Vector3> positions;
    DefaultInitVector<Vector3> normals;
    DefaultInitVector<TangentFrame> tangentFrames;
    std::uint32_t* influenceCounts = nullptr;
    DefaultInitVector<float> skinWeights;
    DefaultInitVector<std::uint32_t> boneIndices;
    FaceRecord* faces = nullptr;
    DefaultInitVector<MeshTriangle> triangles;
    DefaultInitVector<std::uint16_t> faceValues;
    std::vector<SkinRun> skinRuns;
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    ProjectionRecord* projections = nullptr;
    std::int32_t projectionCount = 0;
    bool filled = false;
};

constexpr int kUvUndoSlots = 32;

// The editor's record of one mesh object or of one material header row.
// Its arrays are freed when the mesh is released, not by the destructor.
struct SceneObject {
    std::string name;
    std::string sortKey;
    float* uvs = nullptr;
    float* lastUvSnapshot = nullptr;
    std::int32_t lastUvSnapshotVertices = 0; // vertices the last UV snapshot holds
    std::array<UvUndoSnapshot, kUvUndoSlots> undoHistory{};
    std::int32_t skinRunCount = 0;
    std::uint8_t* vertexMarks = nullptr;
    std::uint32_t* influenceCounts = nullptr;
    std::int32_t meshObjectIndex = 0;
    std::uint32_t objectFlags = 0;
    std::int32_t vertexCount = 0;
    FaceRecord* faces = nullptr;
    std::int32_t faceCount = 0; // triangles of the faces and triangle arrays
    std::uint16_t* triangles = nullptr;
    float* positions = nullptr;
    ProjectionRecord* projections = nullptr;
    std::int32_t projectionCount = 0;
    MaterialRecord* material = nullptr;
    Material* runtimeMaterial = nullptr;
    std::uint16_t flags = 0;
};

// Flags of a scene record at load.
constexpr std::uint16_t kObjectWithMaterialFlags = kSceneObjectRow | kSceneShown;
constexpr std::uint16_t kObjectWithoutMaterialFlags =
    kSceneObjectRow | kSceneShown | kSceneCollapsed | kSceneWithoutMaterial;
constexpr std::uint16_t kHeaderRowFlags = kSceneHeaderRow | kSceneShown;

// Bit 0 of ParticleAttachment::flags.
constexpr std::uint16_t kAttachmentEnabled = 0x01;
constexpr int kMaxAttachmentEmitters = 32;

// One particle attachment point of the mesh.
struct ParticleAttachment {
    std::uint16_t flags = 0;
    std::string objectName;
    std::string particleSystemName; // relative to the particle folder, no extension
    std::int32_t meshObjectIndex = 0;
    std::array<EmitterRecord*, kMaxAttachmentEmitters> emitters{};
    std::int32_t emitterCount = 0;
    float position[3] = {};
    float direction[3] = {};
};

// The scene records of the open mesh: room for 2 x objects + 2, `count` in use.
struct SceneObjectTableData {
    SceneObject* records = nullptr;
    std::int32_t capacity = 0;
    std::int32_t count = 0;
};

struct AttachmentTableData {
    ParticleAttachment* records = nullptr;
    std::int32_t count = 0;
};

extern SceneObjectTableData SceneObjectTable;
extern AttachmentTableData AttachmentTable;
// The MaterialRecord of the current object, null when none.
extern MaterialRecord* g_currentMaterial;

// Room for the records of a mesh with that many ordinary objects.
constexpr int SceneObjectTableCapacity(int objectCount)
{
    return 2 * objectCount + 2;
}

// A table with room for the records of a mesh with that many ordinary
// objects, none in use; the previous table's records are deleted.
void AllocateSceneObjectTable(int objectCount);
// Deletes the records (not the arrays they point to) and empties the table.
void FreeSceneObjectTable();

// True when a current material exists, the table exists and the material
// has a current image.
bool HasCurrentMaterial();

// out = point x matrix, row-vector convention over 16 floats.
void TransformPoint(const float point[3], float out[3], const float matrix[16]);
