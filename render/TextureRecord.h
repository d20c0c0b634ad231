#pragma once
#include "render/PixelFormat.h"
#include "render/TextureTable.h"

#include <cstdint>
#include <memory>

class IDirect3DTexture8;
class IDirect3DCubeTexture8;
class IDirect3DVolumeTexture8;

// The kind word: the low byte is the kind, bit 0x100 marks a cube map.
using TextureKind = std::uint32_t;
enum : TextureKind {
    kTextureColor = 0,
    kTextureColorAlpha = 1,
    kTextureBumpDuDv = 2,
    kTextureBumpDuDvLuminance = 3,
    kTextureNormalMap = 4,
    kTextureNormalMapAlpha = 5,
    kTextureRenderTarget = 6,
    kTextureVolume = 7,
    kTextureVolumeAlpha = 8,
    kTextureCubeBit = 0x100,
};

// One texture of the table, owned by its slot.
struct TextureRecord {
    PixelFormat pixelFormat;
    std::unique_ptr<char[]> name; // as loaded; null for created textures
    std::uint32_t width = 0;
    std::uint32_t height = 0; // the face edge for a cube map
    std::uint32_t depth = 0;  // volume textures only
    std::uint8_t dynamic = 0; // default pool, one level, recreated empty after a reset
    std::uint8_t volume = 0;
    std::uint32_t levelCount = 0;
    TextureKind kind = kTextureColor;
    std::uint32_t ownerTag = 0;
    std::uint32_t byteSize = 0;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DCubeTexture8* cubeTexture = nullptr;
    IDirect3DVolumeTexture8* volumeTexture = nullptr;
    std::int32_t lockRect[4] = {};
    std::int32_t lockBox[6] = {};
    void* lockedBits = nullptr; // level 0 while locked
    std::int32_t rowPitch = 0;
    std::int32_t slicePitch = 0;
    std::uint32_t nameHash = 0xFFFFFFFF;

    bool IsCube() const { return (kind & kTextureCubeBit) != 0; }
    bool IsRenderTarget() const { return (kind & ~kTextureCubeBit) == kTextureRenderTarget; }
};
