/*
 * Keeps undo and redo as a ring of snapshots per scene object, addressed by one counter shared by
 * the scene. Taking a step advances the counter and copies the mesh and record arrays into its
 * slot. Undo exchanges the slot at the counter with the live arrays and then steps back; redo
 * steps forward first and exchanges the same slot, which by then holds the undone state. The top
 * bounds redo, and the floor keeps undo away from slots that newer steps have overwritten.
 */
#include "editor/uv/UvUndo.h"

#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/uv/MeshObjectRebuild.h"
#include "render/Mesh.h"

#include <algorithm>
#include <span>
#include <utility>

namespace {

constexpr int kUndoReach = kUvUndoSlots - 1;

// The remainder of a negative counter is negative in C++, so -1 is lifted to the last slot.
int SlotOf(int counter)
{
    const int slot = counter % kUvUndoSlots;
    return slot < 0 ? slot + kUvUndoSlots : slot;
}

// Replaces an array the target owns. A null source or a count of zero leaves null, and the source
// must not be the target's own array, which is freed first.
template <typename T> T* CopyArray(T*& target, const T* source, int count)
{
    delete[] target;
    target = nullptr;
    if (source && count > 0) {
        target = new T[count];
        std::copy(source, source + count, target);
    }
    return target;
}

bool HasGeometry(const SceneObject& record, const Mesh* mesh)
{
    return !(record.flags & kSceneHeaderRow) && mesh && record.meshObjectIndex >= 0 &&
           record.meshObjectIndex < mesh->GetObjectCount();
}

// The record's pointers into the mesh after its arrays were exchanged.
void PointIntoMesh(SceneObject& record, MeshObjectLevel& lod)
{
    record.uvs = lod.texCoords.empty() ? nullptr : &lod.texCoords.data()->u;
    record.positions = lod.positions.empty() ? nullptr : &lod.positions.data()->x;
    record.triangles = lod.faces.empty() ? nullptr : lod.faces.data()->index;
}

// Copies the live state and leaves it in place, so the record's mesh pointers stay valid here.
void Snapshot(SceneObject& record, MeshObjectLevel& lod, UvUndoSnapshot& slot)
{
    slot.uvs = lod.texCoords;
    slot.positions = lod.positions;
    slot.normals = lod.normals;
    slot.tangentFrames = lod.tangentFrames;
    slot.triangles = lod.faces;
    slot.faceValues = lod.faceValues;
    CopyArray(slot.influenceCounts, record.influenceCounts, record.vertexCount);
    CopyArray(slot.faces, record.faces, record.faceCount);
    CopyArray(slot.projections, record.projections, record.projectionCount);
    slot.vertexCount = record.vertexCount;
    slot.faceCount = record.faceCount;
    slot.projectionCount = record.projectionCount;
    slot.skinWeights = lod.weights;
    slot.boneIndices = lod.boneIndices;
    slot.skinRuns = lod.runs;
    slot.filled = true;
    // Borrowed from the slot, not owned. It holds until the slot is overwritten, exchanged or
    // freed, and the count bounds reads through it.
    record.lastUvSnapshot = slot.uvs.empty() ? nullptr : &slot.uvs.data()->u;
    record.lastUvSnapshotVertices = static_cast<std::int32_t>(slot.uvs.size());
}

// Swaps live state and slot, so the same call later reverses it. Counts must move together with
// their arrays.
void Exchange(SceneObject& record, MeshObjectLevel& lod, UvUndoSnapshot& slot)
{
    std::swap(lod.texCoords, slot.uvs);
    std::swap(record.influenceCounts, slot.influenceCounts);
    // From here the last snapshot is the state just left, now held by the slot.
    record.lastUvSnapshot = slot.uvs.empty() ? nullptr : &slot.uvs.data()->u;
    record.lastUvSnapshotVertices = static_cast<std::int32_t>(slot.uvs.size());
    std::swap(lod.positions, slot.positions);
    std::swap(lod.normals, slot.normals);
    std::swap(lod.faces, slot.triangles);
    std::swap(lod.faceValues, slot.faceValues);
    std::swap(record.faces, slot.faces);
    std::swap(lod.tangentFrames, slot.tangentFrames);
    std::swap(record.projections, slot.projections);
    std::swap(record.projectionCount, slot.projectionCount);
    std::swap(lod.weights, slot.skinWeights);
    std::swap(lod.boneIndices, slot.boneIndices);
    std::swap(lod.runs, slot.skinRuns);
    std::swap(record.vertexCount, slot.vertexCount);
    std::swap(record.faceCount, slot.faceCount);
    record.skinRunCount = static_cast<std::int32_t>(lod.runs.size());
    delete[] record.vertexMarks;
    // Marks are not part of a snapshot, so they start cleared at the restored vertex count, with
    // at least one element.
    record.vertexMarks = new std::uint8_t[std::max(record.vertexCount, 1)]();
    lod.vertexCount = record.vertexCount;
    lod.faceCount = record.faceCount;
    PointIntoMesh(record, lod);
}

// A join reorders the triangles without changing their count.
bool SameTriangles(std::span<const MeshTriangle> a, std::span<const MeshTriangle> b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MeshTriangle& x, const MeshTriangle& y) {
        return x.index[0] == y.index[0] && x.index[1] == y.index[1] && x.index[2] == y.index[2];
    });
}

} // namespace

// A counter of -1 rules out undo, and a counter equal to the top rules out redo. The next snapshot
// becomes step 0.
void ResetUvUndo(EditorCore& core)
{
    core.undoCounter = core.undoTop = -1;
    core.undoFloor = 0;
}

// With 32 slots, step 40 raises the floor to 9. Undoing to 20 and taking step 21 lowers the top to
// 21, which alone would allow step 8, but its slot was reused by step 40; the floor stops that.
bool CanUndoUv(const EditorCore& core)
{
    return core.undoCounter >= 0 && core.undoCounter >= core.undoTop - kUndoReach && core.undoCounter >= core.undoFloor;
}

void TakeUvUndoSnapshot(EditorCore& core)
{
    core.meshReady = 0;
    core.MarkMeshChanged();
    // Pulling the top down to the new step is what drops the steps that could be redone.
    core.undoTop = ++core.undoCounter;
    core.undoFloor = std::max(core.undoFloor, core.undoCounter - kUndoReach);
    const int slot = SlotOf(core.undoCounter);
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& record = SceneObjectTable.records[i];
        if (!HasGeometry(record, core.mesh))
            continue;
        Snapshot(record, core.mesh->Object(core.currentLevelOfDetail, record.meshObjectIndex),
                 record.undoHistory[slot]);
    }
    core.meshReady = 1;
}

bool SwapUvUndoSnapshot(EditorCore& core, bool redo)
{
    if (redo) {
        if (core.undoCounter >= core.undoTop)
            return false;
        ++core.undoCounter;
    } else if (!CanUndoUv(core)) {
        return false;
    }
    core.meshReady = 0;
    const int slot = SlotOf(core.undoCounter);
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& record = SceneObjectTable.records[i];
        // A slot this object never filled has nothing to exchange; the step still counts for the
        // scene.
        if (!HasGeometry(record, core.mesh) || !record.undoHistory[slot].filled)
            continue;
        const int level = core.currentLevelOfDetail;
        MeshObjectLevel& lod = core.mesh->Object(level, record.meshObjectIndex);
        // Kept from before the exchange, which replaces the record's count.
        const int vertices = record.vertexCount;
        Exchange(record, lod, record.undoHistory[slot]);
        // A pure UV edit keeps vertex count and triangle indices, and then the mesh object needs
        // no rebuild.
        const bool reshaped =
            vertices != record.vertexCount || !SameTriangles(lod.faces, record.undoHistory[slot].triangles);
        if (reshaped)
            RebuildMeshObject(*core.mesh, level, record.meshObjectIndex);
    }
    // After steps 0, 1 and 2, undo swaps slot 2 and leaves 1; redo returns to 2 and swaps slot 2
    // again.
    if (!redo)
        --core.undoCounter;
    return true;
}

// The raw arrays are freed by hand before the slots are reset, and the borrowed UV pointer is
// dropped with them.
void FreeUvUndoHistory(SceneObject& record)
{
    for (UvUndoSnapshot& slot : record.undoHistory) {
        delete[] slot.influenceCounts;
        delete[] slot.faces;
        delete[] slot.projections;
        slot = UvUndoSnapshot{};
    }
    record.lastUvSnapshot = nullptr;
    record.lastUvSnapshotVertices = 0;
}
