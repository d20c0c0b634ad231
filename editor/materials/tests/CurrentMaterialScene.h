#pragma once
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectWindow.h"
#include "render/MaterialCache.h"

// A scene of one object whose material is the record, filled from the file
// and made the current object and material.
inline Material* MakeCurrentMaterialScene(EditorCore& core, MaterialRecord& record, const char* materialFile)
{
    Material* runtime = core.LoadMaterialRecord(record, MaterialCache::GetOrLoad(materialFile));
    AllocateSceneObjectTable(1);
    SceneObject& object = SceneObjectTable.records[SceneObjectTable.count++];
    object.flags = kObjectWithMaterialFlags;
    object.runtimeMaterial = runtime;
    object.material = &record;
    g_objectWindow.currentRow = 0;
    g_currentMaterial = &record;
    return runtime;
}

inline void ReleaseCurrentMaterialScene()
{
    FreeSceneObjectTable();
    g_currentMaterial = nullptr;
    g_objectWindow.currentRow = 1;
    MaterialCache::Clear();
}
