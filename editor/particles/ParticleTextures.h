#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct EmitterParams;

// The subfolders of the particle texture folder whose names are shorter
// than 64 characters; nothing for an empty folder setting.
std::vector<std::string> ListTextureFolders(const std::string& particleTextureFolder);

// Counts the name up by one as the engine counts frame names: from the last
// character, a '9' becomes '0' and the step moves left, any other character
// goes up by one. False when the carry passes the first character.
bool CountUpFrameName(std::string& name);

// The frames from the file on: each file that opens counts, and while the
// character before the extension is a digit the file name is counted up.
int CountTextureFrames(const std::string& path);

// The file-name part of a path (after the last "\" or "/") and the path
// cut at that part's extension dot.
std::string FileNamePart(const std::string& path);
std::string PathWithoutExtension(const std::string& path);

// Gives the block a picked first frame: `textureName`, `textureFolder` (the
// holding folder's name; one of 64 characters or more shows the message and
// keeps the old folder) and `frameCount`. A file name of 16 characters or
// more is refused with a message and changes nothing. Messages are owned by
// `owner`. False when refused.
bool ApplyPickedTexture(EmitterParams& params, const std::string& path, HWND owner);

// A preview of a texture: 0x00RRGGBB pixels, rows from the top; -1 x -1
// when nothing loaded.
struct TexturePreview {
    int width = -1;
    int height = -1;
    std::vector<std::uint32_t> pixels;
};
// The TGA image at the path, else at the path + ".tga".
TexturePreview LoadTexturePreview(const std::string& path);

// Where a preview is drawn in a button: copied at its size when it fits,
// stretched to the button when wider or taller.
struct PreviewPlacement {
    int width;
    int height;
    bool stretched;
};
PreviewPlacement PlacePreview(int previewWidth, int previewHeight, int buttonWidth, int buttonHeight);
