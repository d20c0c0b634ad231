#pragma once
#include "editor/app/SceneRecords.h"

#include <cstdint>
#include <deque>
#include <vector>

// A scene object made by a test: its arrays live in the fixture.
struct TestObject {
    std::vector<float> positions;
    std::vector<std::uint16_t> triangles;
    std::vector<FaceRecord> faces;
    std::vector<ProjectionRecord> projections;
    std::vector<std::uint32_t> influences;
};

// Points each record at its test object's arrays, and the scene object table at the records.
inline void PublishTestObjects(std::deque<TestObject>& objects, std::vector<SceneObject>& records)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        TestObject& o = objects[i];
        SceneObject& r = records[i];
        r.positions = o.positions.data();
        r.vertexCount = static_cast<std::int32_t>(o.positions.size() / 3);
        r.triangles = o.triangles.data();
        r.faces = o.faces.data();
        r.faceCount = static_cast<std::int32_t>(o.faces.size());
        r.projections = o.projections.data();
        r.projectionCount = static_cast<std::int32_t>(o.projections.size());
        r.influenceCounts = o.influences.empty() ? nullptr : o.influences.data();
    }
    SceneObjectTable.records = records.data();
    SceneObjectTable.count = static_cast<std::int32_t>(records.size());
    SceneObjectTable.capacity = SceneObjectTable.count;
}
