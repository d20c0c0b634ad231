/*
 * Builds a scene object record and its mesh level in memory, so that restructuring code can run
 * without opening a mesh. The constructor fills the level first, derives the record's counts and
 * arrays from it, and links the two last. Marks and skin runs are then added through the methods,
 * and the edited result is read back from the level's faces or the record's marks. Code that makes
 * the level's vectors reallocate has to call Point again, or the record is left with dangling
 * pointers.
 */
#pragma once
#include "editor/app/SceneRecords.h"
#include "render/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// One object without a mesh file: the record points into `lod` the way an
// opened mesh's record does, and owns its face, projection, mark and
// influence arrays as a loaded record does.
struct RestructureObject {
    // Triangles as three indices each; projections take `projectionSizes`
    // consecutive triangles; every normal is (0, 0, 1).
    RestructureObject(const std::vector<Vector3>& positions, const std::vector<MeshTexCoord>& uvs,
                      const std::vector<std::uint16_t>& corners, const std::vector<int>& projectionSizes)
    {
        lod.positions.assign(positions.begin(), positions.end());
        lod.texCoords.assign(uvs.begin(), uvs.end());
        lod.normals.assign(positions.size(), Vector3{0, 0, 1});
        lod.tangentFrames.assign(positions.size(), TangentFrame{});
        // The tangent's x holds the vertex's original index, so a frame that was copied or moved
        // still tells which vertex it came from.
        for (std::size_t v = 0; v < positions.size(); ++v)
            lod.tangentFrames[v].tangent = {static_cast<float>(v), 0, 0};
        // The test on c + 2 leaves out an incomplete triple at the end: seven indices make two
        // triangles.
        for (std::size_t c = 0; c + 2 < corners.size(); c += 3)
            lod.faces.push_back({{corners[c], corners[c + 1], corners[c + 2]}});
        lod.vertexCount = static_cast<std::int32_t>(positions.size());
        lod.faceCount = static_cast<std::int32_t>(lod.faces.size());
        record.name = "object";
        record.flags = kObjectWithMaterialFlags;
        record.vertexCount = lod.vertexCount;
        record.faceCount = lod.faceCount;
        // At least one element is allocated, so an empty object still has arrays to point at. The
        // trailing parentheses zero the marks and the influence counts.
        record.faces = new FaceRecord[std::max(record.faceCount, 1)]();
        record.vertexMarks = new std::uint8_t[std::max(record.vertexCount, 1)]();
        record.influenceCounts = new std::uint32_t[std::max(record.vertexCount, 1)]();
        record.projectionCount = static_cast<std::int32_t>(projectionSizes.size());
        record.projections = new ProjectionRecord[std::max<std::size_t>(projectionSizes.size(), 1)];
        int first = 0;
        for (std::size_t p = 0; p < projectionSizes.size(); ++p) {
            ProjectionRecord& projection = record.projections[p];
            projection.flags = kProjectionMapped;
            projection.firstTriangle = static_cast<std::uint16_t>(first);
            projection.triangleCount = static_cast<std::uint16_t>(projectionSizes[p]);
            // The second condition keeps sizes that add up to more than the triangle count from
            // writing past the face array.
            for (int t = first; t < first + projectionSizes[p] && t < record.faceCount; ++t) {
                record.faces[t].projectionIndex = static_cast<std::uint16_t>(p);
                record.faces[t].fileIndex = static_cast<std::uint16_t>(t);
            }
            first += projectionSizes[p];
        }
        // Comes after the vectors have their final size, because growing them could move the data.
        Point();
    }
    // Frees whatever arrays the record holds by then, so an edit that replaces one must allocate
    // the new one with new[] and release the old. The UVs, positions and triangles belong to the
    // level's vectors and are not deleted here.
    ~RestructureObject()
    {
        delete[] record.faces;
        delete[] record.projections;
        delete[] record.vertexMarks;
        delete[] record.influenceCounts;
    }
    // A copy would delete the same arrays a second time, and its record would still point into the
    // other object's level.
    RestructureObject(const RestructureObject&) = delete;
    RestructureObject& operator=(const RestructureObject&) = delete;

    // Skin runs {influences, vertices} over the vertices in order; influence
    // i of vertex v has weight v + i / 8 and bone 4v + i.
    void Skin(const std::vector<SkinRun>& runs)
    {
        // The run counts must not add up to more than the vertex count, as influenceCounts is
        // written without a check. Runs {1, 2} and {2, 1} store four weights; vertex 2 gets 2.0
        // and 2.125, with bones 8 and 9.
        lod.runs = runs;
        lod.weights.clear();
        lod.boneIndices.clear();
        // The vertex index runs on from one run to the next, which places the runs back to back in
        // vertex order.
        int v = 0;
        for (const SkinRun& run : runs)
            for (int k = 0; k < run.vertexCount; ++k, ++v) {
                record.influenceCounts[v] = static_cast<std::uint32_t>(run.influenceCount);
                for (int i = 0; i < run.influenceCount; ++i) {
                    lod.weights.push_back(static_cast<float>(v) + static_cast<float>(i) / 8);
                    lod.boneIndices.push_back(static_cast<std::uint32_t>(4 * v + i));
                }
            }
        record.skinRunCount = static_cast<std::int32_t>(runs.size());
    }
    void MarkCorner(int triangle, int corner) { record.faces[triangle].cornerMarks[corner] = 1; }
    void MarkTriangle(int triangle)
    {
        for (int k = 0; k < 3; ++k)
            MarkCorner(triangle, k);
    }
    // Reads the level's faces and not the record's pointer, so it works even before Point has been
    // called again.
    std::vector<std::uint16_t> Corners() const
    {
        std::vector<std::uint16_t> corners;
        for (const MeshTriangle& face : lod.faces)
            corners.insert(corners.end(), face.index, face.index + 3);
        return corners;
    }
    // Returns flat corner numbers, 3 x triangle + corner, in ascending order: 7 is corner 1 of
    // triangle 2. They index record.triangles directly.
    std::vector<int> MarkedCorners() const
    {
        std::vector<int> marked;
        for (int c = 0; c < 3 * record.faceCount; ++c)
            if (record.faces[c / 3].cornerMarks[c % 3])
                marked.push_back(c);
        return marked;
    }
    // Links the record to the level's current storage. An empty vector gives a null pointer,
    // because it has no first element whose member could be addressed.
    void Point()
    {
        record.uvs = lod.texCoords.empty() ? nullptr : &lod.texCoords.data()->u;
        record.positions = lod.positions.empty() ? nullptr : &lod.positions.data()->x;
        record.triangles = lod.faces.empty() ? nullptr : lod.faces.data()->index;
    }

    MeshObjectLevel lod;
    SceneObject record;
};
