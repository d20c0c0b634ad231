// A clipboard picture into the current texture: its colours or its alpha.
#include "editor/app/EditorCore.h"

#include "editor/app/SceneRecords.h"
#include "editor/clipboard/TextureImage.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "render/TextureRecord.h"

void EditorCore::PasteBitmapIntoTexture(const CBitmap& picture, bool hasColourTable)
{
    if (!HasCurrentMaterial())
        return;
    MaterialRecord& record = *g_currentMaterial;
    // The shown bitmap is the editor's full-size copy of the texture, alpha included.
    CBitmap& shown = *record.currentImage;
    if (picture.GetSize() != shown.GetSize())
        return;
    const TextureHandle handle = record.currentTextureHandle;
    const int mode = g_textureWindow.clipboardMode;
    const bool hasAlpha = GetTextureKind(handle) == kTextureColorAlpha;
    const bool intoAlpha = hasAlpha && (mode == 1 || (mode == 2 && hasColourTable));
    shown.image = MergePicture(shown.image, picture.image, intoAlpha);
    WriteTextureImage(handle, shown.image);
    if (TextureEntry* entry = CurrentTextureEntry(record))
        entry->flags |= kTextureChanged;
    texturesChanged = 1;
    g_textureWindow.Invalidate(TRUE);
    g_3dViewWindow.RenderFrame();
}
