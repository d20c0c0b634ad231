/*
 * Reads and flips the auto-clipboard setting, which belongs to the current material in mesh mode
 * and to the editor core in other modes.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/TextureWindow.h"

bool EditorCore::IsAutoClipboard() const
{
    if (workMode != kWorkModeMeshes)
        return autoClipboard != 0;
    return HasCurrentMaterial() && (g_currentMaterial->flags & kMaterialAutoClipboard) != 0;
}

void EditorCore::ToggleAutoClipboard()
{
    if (workMode != kWorkModeMeshes) {
        autoClipboard = autoClipboard ? 0 : 1;
        return;
    }
    if (!g_currentMaterial)
        return;
    // XOR flips this one bit and keeps the material's other flags.
    g_currentMaterial->flags ^= kMaterialAutoClipboard;
    g_textureWindow.Invalidate(TRUE);
}
