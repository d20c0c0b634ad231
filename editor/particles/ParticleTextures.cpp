/*
 * Handles the texture an emitter uses: lists candidate folders, stores a picked file in the
 * emitter's parameters and builds a preview of it. A picked path is split by the helpers into
 * folder, name and extension; the name and holding folder go into fixed-size fields, and the frame
 * count comes from probing the disk for files numbered upwards from the picked one. Previews take
 * a separate path: a TGA image is converted to 32-bit pixels that the preview owns, and
 * PlacePreview then decides how they sit in a button.
 */
#include "editor/particles/ParticleTextures.h"

#include "effects/particles/EmitterParams.h"
#include "foundation/FileStream.h"
#include "foundation/TgaImage.h"
#include "platform/win32/DirectorySearch.h"
#include "platform/win32/MessageBox.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// One byte of each field is kept for the terminating NUL.
constexpr std::size_t kTextureNameChars = sizeof(EmitterParams::textureName) - 1;
constexpr std::size_t kTextureFolderChars = sizeof(EmitterParams::textureDirectory) - 1;

std::size_t FileNameStart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The position of the extension's dot in the file-name part, npos for none.
std::size_t ExtensionDot(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // In "a.b/c" the last dot is at 1 and the name starts at 4, so the dot belongs to the folder
    // and there is no extension.
    return dot == std::string::npos || dot < FileNameStart(path) ? std::string::npos : dot;
}

// The name of the folder that holds the file.
std::string HoldingFolderName(const std::string& path)
{
    const std::size_t start = FileNameStart(path);
    if (start == 0)
        return {};
    // Cuts before the slash, then takes the last part again: "fx/fire/f01.tga" gives "fx/fire",
    // then "fire".
    return FileNamePart(path.substr(0, start - 1));
}

// The format must take a string and then an int, hence the cast; a message beyond 511 characters
// is cut.
void ShowTooLong(HWND owner, const char* format, const std::string& text, std::size_t maximum)
{
    char message[512];
    std::snprintf(message, sizeof message, format, text.c_str(), static_cast<int>(maximum));
    MessageBoxA(owner, message, "Error", MB_OK | MB_ICONSTOP);
}

bool CanOpen(const std::string& path)
{
    FileStream in(path.c_str(), kFileRead);
    return in.IsOpen();
}

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }

// One pixel by the image's depth: 8-bit grey, 16-bit x1r5g5b5, or blue,
// green, red (alpha skipped).
std::uint32_t PixelColour(const std::uint8_t* p, int depth)
{
    switch (depth) {
    case 8:
        return Rgb(p[0], p[0], p[0]);
    case 16: {
        const std::uint32_t w = p[0] | p[1] << 8;
        // Scales 0..31 to 0..255 by whole division: 31 gives 255 and 16 gives 131.
        return Rgb((w >> 10 & 31) * 255 / 31, (w >> 5 & 31) * 255 / 31, (w & 31) * 255 / 31);
    }
    default:
        return Rgb(p[2], p[1], p[0]);
    }
}

bool LoadPreviewFrom(const std::string& path, TexturePreview& preview)
{
    TgaImage image;
    TgaImageInfo info;
    // Nothing is written to the preview until the load has succeeded, so a second path can be
    // tried with the same object.
    if (image.Load(path.c_str()) != kTgaOk || image.GetInfo(info) != kTgaOk || !info.pixels)
        return false;
    const int bytesPerPixel = info.pixelDepth / 8;
    preview.width = info.width;
    preview.height = info.height;
    preview.pixels.resize(static_cast<std::size_t>(info.width) * info.height);
    const std::uint8_t* source = info.pixels;
    for (std::uint32_t& pixel : preview.pixels) {
        pixel = PixelColour(source, info.pixelDepth);
        source += bytesPerPixel;
    }
    return true;
}

} // namespace

std::vector<std::string> ListTextureFolders(const std::string& particleTextureFolder)
{
    std::vector<std::string> folders;
    DirectorySearch search;
    if (particleTextureFolder.empty() || !search.Start(particleTextureFolder + "\\*.*"))
        return folders;
    while (const DirectoryCache::Entry* entry = search.Next())
        if (entry->isDirectory && entry->name.size() <= kTextureFolderChars)
            folders.push_back(entry->name);
    return folders;
}

bool CountUpFrameName(std::string& name)
{
    // With "fx99" both nines become 0 and the carry raises the x, giving "fy00"; "99" ends as "00"
    // and returns false.
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] != '9') {
            ++name[i];
            return true;
        }
        name[i] = '0';
    }
    return false;
}

int CountTextureFrames(const std::string& path)
{
    const std::size_t start = FileNameStart(path);
    const std::size_t dot = ExtensionDot(path);
    std::string stem = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    const std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    const std::string folder = path.substr(0, start);
    int count = 0;
    // With fire08, fire09 and fire10 on disk the count is 3, ending at the missing fire11; a
    // missing first file gives 0.
    while (CanOpen(folder + stem + extension)) {
        ++count;
        if (dot == std::string::npos || stem.empty() || !std::isdigit(static_cast<unsigned char>(stem.back())) ||
            !CountUpFrameName(stem))
            break;
    }
    return count;
}

std::string FileNamePart(const std::string& path) { return path.substr(FileNameStart(path)); }

std::string PathWithoutExtension(const std::string& path)
{
    return path.substr(0, ExtensionDot(path));
}

bool ApplyPickedTexture(EmitterParams& params, const std::string& path, HWND owner)
{
    const std::string name = FileNamePart(PathWithoutExtension(path));
    if (name.size() > kTextureNameChars) {
        ShowTooLong(owner, "Texture name: %s is too big !!!!\nMaximum length is %d characters.", name,
                    kTextureNameChars);
        return false;
    }
    // The length was checked before this point, so a refusal leaves the block untouched. Clearing
    // the whole field first terminates the new name and removes the tail of a longer old one.
    std::memset(params.textureName, 0, sizeof params.textureName);
    std::memcpy(params.textureName, name.data(), name.size());
    const std::string folder = HoldingFolderName(path);
    if (folder.size() > kTextureFolderChars) {
        ShowTooLong(owner, "Directory name: %s is too big !!!!\nMaximum length is %d characters.", folder,
                    kTextureFolderChars);
    } else {
        std::memset(params.textureDirectory, 0, sizeof params.textureDirectory);
        std::memcpy(params.textureDirectory, folder.data(), folder.size());
    }
    params.frameCount = CountTextureFrames(path);
    return true;
}

TexturePreview LoadTexturePreview(const std::string& path)
{
    TexturePreview preview;
    if (!LoadPreviewFrom(path, preview) && !LoadPreviewFrom(path + ".tga", preview))
        preview = {};
    return preview;
}

PreviewPlacement PlacePreview(int previewWidth, int previewHeight, int buttonWidth, int buttonHeight)
{
    // One oversized side is enough to stretch both: 64 x 16 in a 32 x 32 button becomes 32 x 32,
    // so proportions are not kept.
    if (previewWidth > buttonWidth || previewHeight > buttonHeight)
        return {buttonWidth, buttonHeight, true};
    return {previewWidth, previewHeight, false};
}
