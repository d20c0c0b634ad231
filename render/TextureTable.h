#pragma once
#include <cstdint>

// The texture table: 2048 slots of the device layer, each empty or owning one
// texture. Every operation that takes a handle refuses a handle outside 0 to
// 2047 or an empty slot. Creation and loading report failure as -1 and log nothing.

// An index 0 to 2047 into the texture table; -1 for none.
using TextureHandle = std::int32_t;

// Texture-manager settings, read by creation and the loaders and written
// directly by their users. The first device creation gives them their start values.
extern bool TextureBuildMipmaps;        // on: new textures get a mip chain
extern std::int32_t TextureDetailShift; // images shrink by 2 to this power; -1: none
extern float TextureBumpScale;          // height scale of the bump and normal-map builders
extern std::int32_t TextureBitDepth;    // what the image loaders ask of rdCreateTexture
extern bool TexturePreferDds;           // the loaders try the .dds file first

// Creation of empty textures. A cube map (kind with 0x100) is given six
// times the face edge as its height. Bit depth 16 asks for a 16-bit format.
// The wanted slot is used when it is free, else the first empty slot.
TextureHandle rdCreateTexture(std::uint32_t width, std::uint32_t height, std::int32_t bitDepth, std::uint32_t ownerTag,
                              std::uint32_t kind, bool dynamic, std::int32_t wantedSlot);
// Kind 7 (without alpha) or 8 (with alpha); bit depth 8 is refused.
TextureHandle rdCreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                    std::int32_t bitDepth, std::uint32_t ownerTag, std::uint32_t kind, bool dynamic,
                                    std::int32_t wantedSlot);

// Loads "<name>.tga" (a path without extension, relative to the current
// directory; colour and cube maps from "<name>.dds" first when
// TexturePreferDds is on) unless a texture of that name and kind is loaded already.
// Kinds 0 and 1 (colour; the image decides), 2 and 3 (du/dv bump map),
// 4 (normal map) and any kind with 0x100 (cube map).
TextureHandle rdLoadTexture(const char* name, std::uint32_t ownerTag, std::uint32_t kind, std::int32_t wantedSlot);

// The loaded texture with that name (without regard to case), or -1.
TextureHandle rdFindTexture(const char* name);
// Null for a bad handle or an unnamed texture.
const char* rdGetTextureName(TextureHandle handle);
// Binds the texture to a stage 0 to 7; does nothing for a bad handle or stage.
void rdSetTexture(TextureHandle handle, std::uint32_t stage);

// Level-0 size and the kind's low byte; 0 for a bad handle.
std::uint32_t GetTextureWidth(TextureHandle handle);
std::uint32_t GetTextureHeight(TextureHandle handle);
std::uint32_t GetTextureKind(TextureHandle handle);
// The sum of the name's characters as signed bytes.
std::uint32_t TextureNameHash(const char* name);
void SetTextureDetailShift(std::int32_t shift);
void SetTextureBumpScale(float scale);

// Release: 0, or -1 for a bad handle. Every texture stage is unbound first.
int rdReleaseTexture(TextureHandle handle);
// Releases every texture whose owner tag shares a bit with the mask; returns how many.
int rdReleaseTexturesByTag(std::uint32_t mask);
// Releases every texture; returns how many.
int rdReleaseAllTextures();

// Copies a rectangle of level 0 of one 2D texture into level 0 of another of the same format.
void rdCopyTextureRect(TextureHandle source, TextureHandle target, int x, int y, int width, int height, int targetX,
                       int targetY);
