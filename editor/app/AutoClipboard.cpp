#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"

bool EditorCore::IsAutoClipboard() const
{
    if (workMode != kWorkModeMeshes)
        return autoClipboard != 0;
    return HasCurrentMaterial() && (g_currentMaterial->flags & kMaterialAutoClipboard) != 0;
}
