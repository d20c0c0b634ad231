#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"
#include "render/MeshFile.h"

#include <array>
#include <cstdint>
#include <vector>

class Material;

// A record of a batch's record list: 29 words, the fifth being its key.
struct BatchRecord {
    std::array<std::uint32_t, 29> words{};
};

// The renderer's input for drawing: n object parts held as parallel arrays,
// with one bounding box for all of them. The arrays point at data the batch
// does not own.
class GeometryBatch {
public:
    explicit GeometryBatch(int partCount);
    virtual ~GeometryBatch() = default;

    // The box of every vertex of every part; inverted (1e6 .. -1e6) without vertices.
    void ComputeBounds();
    // The eight corners, the four of maximum y first.
    void GetBoxCorners(Vector3 corners[8]) const;

    void SetVertexCount(int part, int count) { vertexCounts[part] = count; }
    void SetPositions(int part, const Vector3* value) { positions[part] = value; }
    void SetNormals(int part, Vector3* value) { normals[part] = value; }
    void SetTexCoords(int part, const MeshTexCoord* value) { texCoords[part] = value; }
    void SetColours(int part, std::uint32_t* value) { colours[part] = value; }
    void SetSpecularColours(int part, std::uint32_t* value) { specularColours[part] = value; }
    void SetFaceCount(int part, int count) { faceCounts[part] = count; }
    void SetFaces(int part, const MeshTriangle* value) { faces[part] = value; }
    void SetMaterial(int part, Material* value) { materials[part] = value; }
    void SetBounds(const Vector3& minimum, const Vector3& maximum);

    int GetVertexCount(int part) const { return vertexCounts[part]; }
    const Vector3* GetPositions(int part) const { return positions[part]; }
    Vector3* GetNormals(int part) const { return normals[part]; }
    const MeshTexCoord* GetTexCoords(int part) const { return texCoords[part]; }
    const MeshTexCoord* GetSecondTexCoords(int part) const { return secondTexCoords[part]; }
    std::uint32_t* GetColours(int part) const { return colours[part]; }
    std::uint32_t* GetSpecularColours(int part) const { return specularColours[part]; }
    int GetFaceCount(int part) const { return faceCounts[part]; }
    const MeshTriangle* GetFaces(int part) const { return faces[part]; }
    int GetTypeClass() const { return typeClass; }

    // Position of the first entry equal to value in the part's list; -1 when none.
    int FindInPartList(int part, std::uint32_t value) const;
    // The first record whose fifth word is key; null when none.
    const BatchRecord* FindRecord(std::uint32_t key) const;

    // The segment origin .. origin + direction against every face: the
    // nearest hit's parameter in t. Empty and collision batches never hit.
    bool IntersectSegmentNearest(const Vector3& origin, const Vector3& direction, float& t) const;
    // Any hit; textured batches never hit, and translucent parts can be passed over.
    bool IntersectSegmentAny(const Vector3& origin, const Vector3& direction, bool skipTranslucent) const;
    bool OverlapsBox(const Vector3& minimum, const Vector3& maximum) const;
    // The smallest view depth (third column of the matrix) of the part's vertices.
    void ComputeMinDepth(int part, Matrix4 matrix);
    // Each vertex normal: the normalised sum of its faces' unit normals,
    // written where the normal pointers point.
    void ComputeVertexNormals();

    std::uint32_t reserved = 0;
    int typeClass = 0; // MeshTypeClass
    int partCount = 0;
    std::vector<int> vertexCounts;
    std::vector<const Vector3*> positions;
    std::vector<Vector3*> normals;
    std::vector<const MeshTexCoord*> texCoords;
    std::vector<const MeshTexCoord*> secondTexCoords;
    std::vector<std::uint32_t*> colours;
    std::vector<std::uint32_t*> specularColours;
    std::vector<int> faceCounts;
    std::vector<const MeshTriangle*> faces;
    std::vector<const Vector3*> faceNormals;
    Vector3 boxMin{0, 0, 0};
    Vector3 boxMax{0, 0, 0};
    std::vector<Material*> materials;
    int recordCount = 0;
    const BatchRecord* records = nullptr;
    std::vector<int> listCounts;
    std::vector<const std::uint32_t*> lists;
    std::vector<float> nearestDepths;

private:
    // Calls hit(a, b, c, face normal) for each face of the parts that pass
    // `usePart`, stopping when it returns true; true when one did.
    template <class UsePart, class Hit>
    bool AnyFace(UsePart usePart, Hit hit) const;
};
