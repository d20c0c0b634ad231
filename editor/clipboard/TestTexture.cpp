// "Test texture": the current material's diffuse map shows a test picture
// until the command is given again, which puts back exactly what was there.
#include "editor/clipboard/TestTexture.h"

#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/StartFolder.h"
#include "editor/clipboard/TextureImage.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "foundation/TgaImage.h"

#include <array>
#include <optional>
#include <string>

namespace {

// In the order of the map indices, since SaveState and RestoreState use one index for both the
// buttons and record.maps.
constexpr std::array<int, kMapCount> kMapButtons = {IDC_DIFFUSE_MAP, IDC_BUMP_MAP, IDC_GLOSS_MAP, IDC_REFLECTION_MAP};

// What turning the test texture on replaced.
struct TestTextureState {
    // Not owned. The record has to outlive the saved state, or DropTestTexture has to discard the
    // state first.
    MaterialRecord* record = nullptr;
    ImageRef shownImage;
    TextureHandle diffuse = -1;
    QImage diffusePixels; // the device image; null when it could not be read
    std::array<std::uint16_t, kMapCount> mapFlags{};
    std::uint16_t currentFlags = 0;
    std::uint8_t texturesChanged = 0;
    std::array<UINT, kMapCount> buttons{};
};

// Holds a value from turning the test on until it is turned off or dropped; an empty one means
// there is nothing to put back.
std::optional<TestTextureState>& SavedState()
{
    static std::optional<TestTextureState> state;
    return state;
}

// Needs coordinates of 0 or more. For (3, 5), 3 < 5 and 5 < 8 give green 128 and blue 10, so
// 0x00800A; for (9, 12) red and blue are both 128, so 0x800080.
std::uint32_t PatternValue(int x, int y)
{
    const int i = x % 16, j = y % 16;
    if (i >= j)
        return 0;
    const std::uint32_t red = j >= 8 ? 128 : 0;
    const std::uint32_t green = j < 8 ? 128 : 0;
    const std::uint32_t blue = i < 8 ? 10 : 128;
    return red << 16 | green << 8 | blue;
}

// The test picture at the size; alpha 0xFF for the bitmap, 0 for the device.
QImage TestPicture(const TestTile& tile, QSize size, QRgb alpha)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = alpha | TestTextureValue(tile, x, y);
    }
    return picture;
}

// Has to run before ShowTestTexture, which overwrites both the shown image and the device pixels
// copied here.
TestTextureState SaveState(MaterialRecord& record, const EditorCore& core)
{
    TestTextureState state;
    state.record = &record;
    state.shownImage = record.currentImage;
    state.diffuse = record.maps[kMapDiffuse].textureHandle;
    // Read at the full device image size, so that WriteTextureImage can later put it back without
    // scaling.
    state.diffusePixels = ReadTextureImage(state.diffuse, DeviceImageSize(state.diffuse));
    for (int k = 0; k < kMapCount; ++k) {
        state.mapFlags[k] = record.maps[k].flags;
        state.buttons[k] = g_materialWindow.IsDlgButtonChecked(kMapButtons[k]);
    }
    if (const TextureEntry* entry = CurrentTextureEntry(record))
        state.currentFlags = entry->flags;
    state.texturesChanged = core.texturesChanged;
    return state;
}

// Replaces what is seen in two places: the editor's bitmap, and the diffuse texture on the device.
// The two can differ in size, so each gets its own picture.
void ShowTestTexture(MaterialRecord& record)
{
    // Taken before currentImage is pointed at the working bitmap, whose image is replaced below.
    const QSize size(record.currentImage->GetSize().cx, record.currentImage->GetSize().cy);
    const TestTile tile = LoadTestTile((g_startFolder + "\\tile.tga").c_str());
    record.workingBitmap.image = TestPicture(tile, size, 0xFF000000u);
    record.currentImage = &record.workingBitmap;
    const TextureHandle diffuse = record.maps[kMapDiffuse].textureHandle;
    WriteTextureImage(diffuse, TestPicture(tile, DeviceImageSize(diffuse), 0));
}

// Works on the saved record and not on the current material, so the right one is restored even if
// another has been selected since.
void RestoreState(TestTextureState& state, EditorCore& core)
{
    MaterialRecord& record = *state.record;
    record.currentImage = state.shownImage;
    record.workingBitmap.image = {};
    // When the pixels could not be read at the start, the device texture is left as it is; the
    // rest is still restored.
    if (!state.diffusePixels.isNull())
        WriteTextureImage(state.diffuse, state.diffusePixels);
    for (int k = 0; k < kMapCount; ++k) {
        record.maps[k].flags = state.mapFlags[k];
        g_materialWindow.CheckDlgButton(kMapButtons[k], state.buttons[k]);
    }
    // Looked up again instead of kept as a pointer. The whole value is put back, so a
    // kTextureChanged bit set by a paste in the meantime goes too.
    if (TextureEntry* entry = CurrentTextureEntry(record))
        entry->flags = state.currentFlags;
    core.texturesChanged = state.texturesChanged;
}

} // namespace

TestTile LoadTestTile(const char* path)
{
    TgaImage image;
    TgaImageInfo info;
    // An empty tile is the failure result, and it makes TestTextureValue fall back to the pattern.
    if (image.Load(path) != kTgaOk || image.GetInfo(info) != kTgaOk || !info.pixels
        || (info.pixelDepth != 24 && info.pixelDepth != 32))
        return {};
    const int bytes = info.pixelDepth / 8;
    TestTile tile;
    tile.width = info.width;
    tile.height = info.height;
    tile.pixels.resize(static_cast<std::size_t>(tile.width) * tile.height);
    for (std::size_t i = 0; i < tile.pixels.size(); ++i) {
        // Pixels are stored blue, green, red; the step of 3 or 4 bytes passes over a fourth byte
        // unread.
        const std::uint8_t* p = info.pixels + i * bytes;
        tile.pixels[i] = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    return tile;
}

std::uint32_t TestTextureValue(const TestTile& tile, int x, int y)
{
    // Also keeps the remainders below from dividing by 0.
    if (tile.width <= 0 || tile.height <= 0)
        return PatternValue(x, y);
    // On a 3 x 2 tile, (4, 3) becomes column 1 of row 1, index 1 * 3 + 1 = 4.
    return tile.pixels[static_cast<std::size_t>(y % tile.height) * tile.width + x % tile.width];
}

void EditorCore::ToggleTestTexture()
{
    if (!g_currentMaterial)
        return;
    // Flipped first, so the branches below look at the new state.
    testTextureShown = testTextureShown ? 0 : 1;
    std::optional<TestTextureState>& saved = SavedState();
    if (!testTextureShown) {
        // Nothing was saved if no usable material was there when the test was turned on.
        if (saved)
            RestoreState(*saved, *this);
        saved.reset();
    } else {
        // An existing state is kept: saving again could record the test picture as the original.
        if (!saved && HasCurrentMaterial())
            saved = SaveState(*g_currentMaterial, *this);
        for (int button : kMapButtons)
            g_materialWindow.CheckDlgButton(button, BST_UNCHECKED);
        if (HasCurrentMaterial())
            ShowTestTexture(*g_currentMaterial);
    }
    g_textureWindow.Invalidate(TRUE);
    g_3dViewWindow.RenderFrame();
}

// Forgets the saved state without restoring it, so the textures and flags stay as they are and the
// next toggle starts with a fresh save.
void EditorCore::DropTestTexture()
{
    SavedState().reset();
    testTextureShown = 0;
}
