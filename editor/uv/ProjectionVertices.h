#pragma once
#include "editor/app/SceneRecords.h"

#include <algorithm>

// The triangles [first, end) of a projection that lie inside the object's face array.
struct TriangleRange {
    int first = 0;
    int end = 0;
    bool Empty() const { return end <= first; }
    int Count() const { return end - first; }
};
inline TriangleRange TrianglesOf(const SceneObject& record, const ProjectionRecord& projection)
{
    const int first = static_cast<int>(projection.firstTriangle);
    const int end = std::min<int>(first + static_cast<int>(projection.triangleCount), record.faceCount);
    return {first, std::max(end, first)};
}

// Calls visit(vertex) for every vertex of the range's triangles that is not
// marked yet, in corner order, and marks it.
template <typename Visit> void VisitUnmarkedVertices(SceneObject& record, TriangleRange range, Visit visit)
{
    for (int t = range.first; t < range.end; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int vertex = record.triangles[3 * t + k];
            if (vertex >= record.vertexCount || record.vertexMarks[vertex])
                continue;
            record.vertexMarks[vertex] = 1;
            visit(vertex);
        }
    }
}

inline void ClearVertexMarks(SceneObject& record)
{
    std::fill(record.vertexMarks, record.vertexMarks + record.vertexCount, 0);
}

// Calls visit(vertex) once for every vertex of the range's triangles, in
// corner order, through the object's vertex marks (cleared before and after).
template <typename Visit> void ForEachVertexOnce(SceneObject& record, TriangleRange range, Visit visit)
{
    if (!record.vertexMarks || !record.triangles)
        return;
    ClearVertexMarks(record);
    VisitUnmarkedVertices(record, range, visit);
    ClearVertexMarks(record);
}
