/*
 * Builds the grid in its own vectors, then registers it as one record of the global
 * SceneObjectTable, whose pointers lead into those vectors. The arrays therefore have to reach
 * their final size before the record is filled and must not grow afterwards. Copying is disabled
 * because a copy would share the table, and the destructor frees the table that the constructor
 * allocated.
 */
#pragma once
#include "editor/app/SceneRecords.h"

#include <cstdint>
#include <vector>

// One object of a grid of `columns` x `rows` quads, two triangles each, the
// last `dropped` triangles left out, cut into `projections` consecutive
// projections; every corner is selected. For the UV benchmarks.
struct UvGrid {
    UvGrid(int columns, int rows, int dropped, int projectionCount, MaterialRecord* material)
    {
        const int stride = columns + 1;
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= columns; ++x) {
                uvs.insert(uvs.end(), {static_cast<float>(x) / columns, static_cast<float>(y) / rows});
                positions.insert(positions.end(), {static_cast<float>(x), static_cast<float>(y), 0.0f});
            }
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                // Corner numbers are 16 bits wide, so (columns + 1) * (rows + 1) must not exceed
                // 65536. With 2 columns the stride is 3, and the first quad gives a = 0, b = 1, c
                // = 3, d = 4.
                const auto a = static_cast<std::uint16_t>(y * stride + x);
                const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + stride);
                const auto d = static_cast<std::uint16_t>(c + 1);
                triangles.insert(triangles.end(), {a, b, c, b, d, c});
            }
        // `dropped` may be at most 2 * columns * rows, or the unsigned subtraction wraps.
        triangles.resize(triangles.size() - 3 * static_cast<std::size_t>(dropped));
        const int faceCount = static_cast<int>(triangles.size() / 3);
        faces.resize(static_cast<std::size_t>(faceCount));
        for (FaceRecord& face : faces)
            face.cornerMarks[0] = face.cornerMarks[1] = face.cornerMarks[2] = 1;
        marks.resize(uvs.size() / 2);
        projections.resize(static_cast<std::size_t>(projectionCount));
        for (int p = 0; p < projectionCount; ++p) {
            // Multiplying before dividing spreads the remainder without gaps: 10 faces in 3
            // projections start at 0, 3 and 6 and hold 3, 3 and 4.
            const int first = faceCount * p / projectionCount, end = faceCount * (p + 1) / projectionCount;
            projections[p].firstTriangle = static_cast<std::uint16_t>(first);
            projections[p].triangleCount = static_cast<std::uint16_t>(end - first);
            projections[p].flags = kProjectionMapped;
        }
        AllocateSceneObjectTable(1);
        SceneObject& record = SceneObjectTable.records[SceneObjectTable.count++];
        record.flags = kObjectWithMaterialFlags;
        record.material = material;
        record.uvs = uvs.data();
        record.positions = positions.data();
        record.triangles = triangles.data();
        record.faces = faces.data();
        record.vertexMarks = marks.data();
        record.vertexCount = static_cast<int>(marks.size());
        record.faceCount = faceCount;
        record.projections = projections.data();
        record.projectionCount = projectionCount;
    }
    ~UvGrid() { FreeSceneObjectTable(); }
    UvGrid(const UvGrid&) = delete;
    UvGrid& operator=(const UvGrid&) = delete;

    std::vector<float> uvs, positions;
    std::vector<std::uint16_t> triangles;
    std::vector<FaceRecord> faces;
    std::vector<std::uint8_t> marks;
    std::vector<ProjectionRecord> projections;
};
