/*
 * Carries a clipboard picture to a texture. PasteClipboardPicture holds the clipboard open while
 * PasteDib fetches and decodes the block, and the visibility of the emitter dialog then picks the
 * target: the emitter's texture through PasteIntoEmitterTexture, or the current texture through
 * the editor core. Whether the picture had a colour table travels along, because clipboard mode 2
 * uses it to choose between alpha and colours.
 */
#include "editor/clipboard/ClipboardPaste.h"

#include "editor/app/EditorCore.h"
#include "editor/clipboard/ClipboardDib.h"
#include "editor/clipboard/TextureImage.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/TextureWindow.h"
#include "platform/mfc/Clipboard.h"
#include "render/TextureRecord.h"

#include <string>

namespace {

// The decoded pixels have 0 in the top byte, so it is set to 0xFF here to meet the opaque alpha
// that Format_RGB32 expects.
CBitmap ScreenBitmap(const ClipboardPicture& picture)
{
    CBitmap bitmap;
    bitmap.image = QImage(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(bitmap.image.scanLine(y));
        for (int x = 0; x < picture.width; ++x)
            out[x] = 0xFF000000u | picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
    }
    return bitmap;
}

// The emitter branch: only a picture of the preview's size, with an emitter selected.
void PasteIntoShownEmitter(const CBitmap& picture, bool hasColourTable)
{
    // The size is compared with the preview before the texture is loaded; PasteIntoEmitterTexture
    // compares it again with the texture itself.
    CAdvancedEmitDlg& dialog = g_advancedEmitDlg;
    const CSize size = picture.GetSize();
    if (size.cx != dialog.preview.width || size.cy != dialog.preview.height || !dialog.currentEmitter
        || g_emitterWindow.selectedEmitter < 0)
        return;
    PasteIntoEmitterTexture(*dialog.currentEmitter, picture, hasColourTable, g_textureWindow.clipboardMode);
}

void PasteDib()
{
    const std::vector<BYTE> block = GetClipboardDib();
    const std::optional<ClipboardPicture> picture = ReadClipboardDib(block);
    if (!picture)
        return;
    const CBitmap bitmap = ScreenBitmap(*picture);
    if (g_advancedEmitDlg.IsWindowVisible())
        PasteIntoShownEmitter(bitmap, picture->HasColourTable());
    else
        g_editorCore.PasteBitmapIntoTexture(bitmap, picture->HasColourTable());
}

} // namespace

void PasteClipboardPicture(CWnd* owner)
{
    if (!OpenClipboard(owner))
        return;
    // CF_DIB goes first because it can tell whether there is a colour table. If its block cannot
    // be read, CF_BITMAP is not tried instead.
    if (IsClipboardFormatAvailable(CF_DIB)) {
        PasteDib();
    } else if (IsClipboardFormatAvailable(CF_BITMAP)) {
        // No colour table is known for this format, so mode 2 treats the picture as colours.
        if (const CBitmap* bitmap = GetClipboardBitmap())
            g_editorCore.PasteBitmapIntoTexture(*bitmap, false);
    }
    CloseClipboard();
}

bool PasteIntoEmitterTexture(EmitterRecord& emitter, const CBitmap& picture, bool hasColourTable, int clipboardMode)
{
    const EmitterParams& params = emitter.params;
    const std::string path = g_editorCore.particleTextureFolder + "\\"
                             + FieldText(params.textureDirectory) + "\\"
                             + FieldText(params.textureName);
    const TextureHandle handle = rdLoadTexture(path.c_str(), 0, kTextureColor, -1);
    // A handle of -1 gives an empty size, so this can run before the handle is tested.
    const QSize size = DeviceImageSize(handle);
    if (handle == -1 || size != QSize(picture.GetSize().cx, picture.GetSize().cy))
        return false;
    if (GetTextureKind(handle) != kTextureColorAlpha) {
        // With a null texture to merge into, the picture's colours become opaque.
        WriteTextureImage(handle, MergePicture({}, picture.image, false));
    } else {
        // Mode 1 goes into the alpha, mode 2 does so for a picture with a colour table, and other
        // modes replace the colours.
        const bool intoAlpha = clipboardMode == 1 || (clipboardMode == 2 && hasColourTable);
        const QImage texture = ReadTextureImage(handle, size);
        if (!texture.isNull())
            WriteTextureImage(handle, MergePicture(texture, picture.image, intoAlpha));
    }
    g_advancedEmitDlg.RestartCurrentEmitter();
    return true;
}
