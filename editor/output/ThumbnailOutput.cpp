// The thumbnail of the 3D preview: a sharpened 64 x 64 picture beside the
// mesh file or on the clipboard.
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/output/OutputImages.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/Clipboard.h"
#include "platform/mfc/Cursors.h"
#include "platform/win32/FileAttributes.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"
#include "render/Mesh.h"
#include "render/RenderDeviceFrame.h"
#include "render/ScreenCapture.h"

#include <cstddef>
#include <vector>

namespace {

constexpr D3DCOLOR kThumbnailBackground = 0x00DEDEDE; // light grey, clearing on

// The 64 x 64 bitmap of the sharpened picture.
void FillBitmap(CBitmap& bitmap, const TgaImageInfo& picture)
{
    bitmap.CreateBitmap(kThumbnailSize, kThumbnailSize);
    for (int y = 0; y < kThumbnailSize; ++y)
        for (int x = 0; x < kThumbnailSize; ++x) {
            const std::uint8_t* pixel = picture.pixels + (static_cast<std::size_t>(y) * kThumbnailSize + x) * 3;
            bitmap.image.setPixel(x, y, qRgb(pixel[2], pixel[1], pixel[0]));
        }
}

void PutOnClipboard(const TgaImageInfo& picture)
{
    CBitmap bitmap;
    FillBitmap(bitmap, picture);
    if (!OpenClipboard(AfxGetMainWnd()))
        return;
    if (EmptyClipboard() && SetClipboardBitmap(bitmap) && IsClipboardFormatAvailable(CF_BITMAP))
        g_textureWindow.ignoreNextClipboardChange = 1;
    CloseClipboard();
}

// A file such as this command writes (64 x 64, uncompressed true colour of
// 24 bits, all its pixels there) is an earlier thumbnail, replaced without a
// question; any other file of that name (a texture kept beside the mesh,
// whatever its size) only when the user agrees.
bool IsEarlierThumbnail(const std::string& path)
{
    TgaImage earlier;
    TgaImageInfo info;
    return earlier.Load(path.c_str()) == kTgaOk && earlier.GetInfo(info) == kTgaOk && info.pixels &&
           info.imageType == kTgaTrueColor && info.pixelDepth == 24 && info.width == kThumbnailSize &&
           info.height == kThumbnailSize;
}

bool MayReplace(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    return IsEarlierThumbnail(path) || AskFileOverwrite();
}

void WriteThumbnail(TgaImage& picture, const std::string& path)
{
    if (picture.Save(path.c_str()) != kTgaOk)
        ShowEditorError("File: \"" + PathAsOnDisk(path) + "\" could not be saved.");
}

} // namespace

void EditorCore::GenerateThumbnail(int toClipboard)
{
    if (!SceneObjectTable.records)
        return;
    const std::string path = mesh ? ThumbnailPath(mesh->Level(0).fileName, brushThumbnailText) : std::string();
    if (!toClipboard && mesh && !MayReplace(path))
        return;
    C3DViewWindow& view = g_3dViewWindow;
    BeginWaitCursor();
    const std::int32_t backgroundPicture = view.backgroundPictureOn;
    view.backgroundPictureOn = 0;
    rdSetClearColor(kThumbnailBackground);
    view.RenderFrame();

    CRect client;
    view.GetClientRect(&client);
    const int width = client.Width(), height = client.Height();
    if (width > 0 && height > 0) {
        std::vector<std::uint8_t> screen(static_cast<std::size_t>(width) * height * 3);
        rdReadScreenRect(screen.data(), 0, 0, width, height);
        TgaImage scaled, sharpened;
        CreateOutputImage(scaled, kThumbnailSize, kThumbnailSize, 24);
        CreateOutputImage(sharpened, kThumbnailSize, kThumbnailSize, 24);
        TgaImageInfo scaledInfo, sharpenedInfo;
        scaled.GetInfo(scaledInfo);
        sharpened.GetInfo(sharpenedInfo);
        ScaleDownThumbnail(screen.data(), width, height, scaledInfo);
        SharpenThumbnail(scaledInfo, sharpenedInfo);
        if (toClipboard)
            PutOnClipboard(sharpenedInfo);
        else if (mesh)
            WriteThumbnail(sharpened, path);
    }

    EndWaitCursor();
    view.backgroundPictureOn = backgroundPicture;
    rdSetClearColor(view.backgroundColour & 0xFFFFFFu);
    view.RenderFrame();
}
