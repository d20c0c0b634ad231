/*
 * Holds the scene and attachment tables and the current material, allocates and frees the object
 * table, and transforms points by a matrix.
 */
#include "editor/app/SceneRecords.h"

#include "editor/materials/MaterialRecord.h"

SceneObjectTableData SceneObjectTable;
AttachmentTableData AttachmentTable;
MaterialRecord* g_currentMaterial = nullptr;

void AllocateSceneObjectTable(int objectCount)
{
    FreeSceneObjectTable();
    // A negative count is taken as 0, which still gives a table of two rows.
    const int capacity = SceneObjectTableCapacity(objectCount < 0 ? 0 : objectCount);
    SceneObjectTable.records = new SceneObject[capacity];
    SceneObjectTable.capacity = capacity;
}

void FreeSceneObjectTable()
{
    delete[] SceneObjectTable.records;
    SceneObjectTable = {};
}

bool HasCurrentMaterial()
{
    return g_currentMaterial && SceneObjectTable.records && g_currentMaterial->currentImage;
}

void TransformPoint(const float point[3], float out[3], const float matrix[16])
{
    // Copied first, so that out may be the same array as point.
    const float x = point[0], y = point[1], z = point[2];
    for (int i = 0; i < 3; ++i)
        out[i] = x * matrix[i] + y * matrix[4 + i] + z * matrix[8 + i] + matrix[12 + i];
}
