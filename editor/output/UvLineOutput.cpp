// The UV wires of the current texture as a picture of its size: a grey
// .tga beside the texture or a bitmap on the clipboard.
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/output/OutputImages.h"
#include "editor/uv/TextureWindow.h"
#include "platform/mfc/Clipboard.h"
#include "platform/win32/MessageBox.h"

#include <cstddef>

namespace {

// The corner counts through the whole triangle list, three to a face, and yields a vertex number.
// Each vertex has two values in uvs, so vertex 5 uses uvs[10] and uvs[11].
CPoint CornerPoint(const SceneObject& object, int corner, CSize size)
{
    const int vertex = object.triangles[corner];
    return {EditorCore::ScaleToInteger(object.uvs[2 * vertex], size.cx),
            EditorCore::ScaleToInteger(object.uvs[2 * vertex + 1], size.cy)};
}

void DrawProjection(CDC& dc, const SceneObject& object, const ProjectionRecord& projection, CSize size)
{
    const int end = projection.firstTriangle + projection.triangleCount;
    // Stops at the object's face count even if the projection's range runs further: first 10,
    // count 5 and 12 faces draw triangles 10 and 11.
    for (int t = projection.firstTriangle; t < end && t < object.faceCount; ++t) {
        const CPoint corners[3] = {CornerPoint(object, 3 * t, size), CornerPoint(object, 3 * t + 1, size),
                                   CornerPoint(object, 3 * t + 2, size)};
        dc.MoveTo(corners[0]);
        dc.LineTo(corners[1]);
        dc.LineTo(corners[2]);
        dc.LineTo(corners[0]);
    }
}

// White 1-pixel wires on black over every drawn, mapped and shown projection.
void DrawUvLines(CBitmap& bitmap, CSize size)
{
    bitmap.CreateBitmap(size.cx, size.cy);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    // The background has to be pure black, because WriteUvLines takes every other colour for a
    // wire.
    dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    dc.SelectObject(&pen);
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& object = SceneObjectTable.records[i];
        // CornerPoint indexes both arrays unchecked, so objects lacking either are passed over
        // here.
        if (!g_textureWindow.IsObjectDrawn(object) || !object.uvs || !object.triangles)
            continue;
        for (int p = 0; p < object.projectionCount; ++p) {
            const ProjectionRecord& projection = object.projections[p];
            if ((projection.flags & kProjectionMapped) && !(projection.flags & kProjectionHidden))
                DrawProjection(dc, object, projection, size);
        }
    }
    // The pen and the bitmap are still alive here; at the end of the scope the pen would be
    // destroyed before the dc.
    dc.DeleteDC();
}

bool WriteUvLines(const CBitmap& bitmap, CSize size, const std::string& path)
{
    TgaImage image;
    CreateOutputImage(image, size.cx, size.cy, 8);
    TgaImageInfo info;
    image.GetInfo(info);
    // The mask drops the alpha byte, which is 0xFF for opaque black and would otherwise turn the
    // whole picture white. At 8 bits a pixel is one byte, so the index needs no factor.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if ((bitmap.image.pixel(x, y) & 0xFFFFFF) != 0)
                info.pixels[static_cast<std::size_t>(y) * size.cx + x] = 255;
    return image.Save(path.c_str()) == kTgaOk;
}

} // namespace

void EditorCore::SaveUvLines(int toClipboard)
{
    // Has to precede the use of g_currentMaterial and its image below.
    if (!HasCurrentMaterial())
        return;
    const CSize size = g_currentMaterial->currentImage->GetSize();
    CBitmap bitmap;
    DrawUvLines(bitmap, size);
    if (toClipboard) {
        // The wires are already drawn, so the clipboard is held open only for the handover. If it
        // cannot be opened, the command ends without a message.
        if (!OpenClipboard(AfxGetMainWnd()))
            return;
        // The flag is set only once the bitmap is really on the clipboard; a failed step leaves it
        // alone, and the clipboard is closed either way.
        if (EmptyClipboard() && SetClipboardBitmap(bitmap))
            g_textureWindow.ignoreNextClipboardChange = 1;
        CloseClipboard();
        return;
    }
    const std::string name = g_currentMaterial->currentTextureName;
    // The path is asked for without an extension, while the messages add it: "wall" is looked up
    // as "wall_uv" and reported as "wall_uv.tga".
    if (WriteUvLines(bitmap, size, GetTextureFilePath(name + "_uv")))
        ShowEditorBox("File: \"" + name + "_uv.tga\" was\nsuccessfully saved.", "Info", MB_OK | MB_ICONINFORMATION);
    else
        ShowEditorError("File: \"" + name + "_uv.tga\" could not be saved.");
}
