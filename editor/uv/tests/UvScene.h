/*
 * Builds rows of the global SceneObjectTable without opening a mesh. The constructor allocates the
 * table, each Add call fills fresh arrays and then takes the next free row, and the destructor
 * frees the table before the arrays go. Since the table is global, only one scene can be in use at
 * a time, and the rows added must fit the capacity given at the start.
 */
#pragma once
#include "editor/app/SceneRecords.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class Material;
struct MaterialRecord;

// A hand-made scene table for the UV tools: records point into arrays this
// object owns; the table is freed with it.
class UvScene {
public:
    explicit UvScene(int objectCapacity = 8) { AllocateSceneObjectTable(objectCapacity); }
    ~UvScene() { FreeSceneObjectTable(); }
    UvScene(const UvScene&) = delete;
    UvScene& operator=(const UvScene&) = delete;

    // A header takes a table row like an object does but gets no geometry, so it shifts the index
    // of the objects added after it.
    SceneObject& AddHeader(const std::string& name, Material* material = nullptr)
    {
        SceneObject& record = Next();
        record.name = name;
        record.runtimeMaterial = material;
        record.flags = kHeaderRowFlags;
        return record;
    }

    // An object whose projections each take `trianglesPerProjection`
    // consecutive triangles of its own vertices: three per triangle, UVs
    // from `uvs` (pairs, cycled), positions along x.
    SceneObject& AddObject(const std::string& name, Material* material, MaterialRecord* record,
                           const std::vector<int>& trianglesPerProjection, const std::vector<float>& uvs = {0, 0, 1, 0, 0, 1})
    {
        int triangleCount = 0;
        for (int n : trianglesPerProjection)
            triangleCount += n;
        const int vertexCount = 3 * triangleCount;
        // `uv` must stay valid while the next emplace_back adds the positions to the same
        // container. A deque leaves its existing elements in place when it grows at the end,
        // whereas a vector could move them.
        std::vector<float>& uv = floats_.emplace_back(2 * vertexCount);
        for (int i = 0; i < 2 * vertexCount; ++i)
            uv[i] = uvs.empty() ? 0.0f : uvs[i % uvs.size()];
        std::vector<float>& positions = floats_.emplace_back(3 * vertexCount);
        // Vertex v lies at (v, 0, 0), so no two coincide but the triangles have no area. Tests
        // that need a shape overwrite the positions.
        for (int v = 0; v < vertexCount; ++v)
            positions[3 * v] = static_cast<float>(v);
        std::vector<std::uint16_t>& triangles = triangles_.emplace_back(3 * triangleCount);
        // No vertex is shared: corner i uses vertex i. The 16-bit index limits an object to 65536
        // vertices.
        for (int i = 0; i < 3 * triangleCount; ++i)
            triangles[i] = static_cast<std::uint16_t>(i);
        std::vector<ProjectionRecord>& projections = projections_.emplace_back(trianglesPerProjection.size());
        int first = 0;
        // The projections follow each other without gaps: {2, 1} gives first triangles 0 and 2.
        for (std::size_t p = 0; p < trianglesPerProjection.size(); ++p) {
            projections[p].firstTriangle = static_cast<std::uint32_t>(first);
            projections[p].triangleCount = static_cast<std::uint32_t>(trianglesPerProjection[p]);
            projections[p].flags = kProjectionMapped;
            first += trianglesPerProjection[p];
        }
        std::vector<FaceRecord>& faces = faces_.emplace_back(triangleCount);
        std::vector<std::uint8_t>& marks = marks_.emplace_back(vertexCount);
        SceneObject& object = Next();
        object.name = name;
        object.runtimeMaterial = material;
        object.material = record;
        object.flags = material ? kObjectWithMaterialFlags : static_cast<std::uint16_t>(kSceneObjectRow | kSceneShown);
        object.uvs = uv.data();
        object.positions = positions.data();
        object.triangles = triangles.data();
        object.faces = faces.data();
        object.vertexMarks = marks.data();
        object.faceCount = triangleCount;
        object.vertexCount = vertexCount;
        object.projections = projections.data();
        object.projectionCount = static_cast<int>(projections.size());
        // Next has already raised the count, so count - 1 is this object's own row. After one
        // header row the first object gets 1.
        object.meshObjectIndex = SceneObjectTable.count - 1;
        return object;
    }

    SceneObject& Record(int index) { return SceneObjectTable.records[index]; }

private:
    // Takes the row and raises the count in one step, without checking the capacity.
    SceneObject& Next() { return SceneObjectTable.records[SceneObjectTable.count++]; }

    std::deque<std::vector<float>> floats_;
    std::deque<std::vector<std::uint16_t>> triangles_;
    std::deque<std::vector<ProjectionRecord>> projections_;
    std::deque<std::vector<FaceRecord>> faces_;
    std::deque<std::vector<std::uint8_t>> marks_;
};
