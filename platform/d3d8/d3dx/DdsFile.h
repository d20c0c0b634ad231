#pragma once
#include "platform/d3d8/Types.h"

#include <cstddef>
#include <span>
#include <vector>

// The layout of a .dds file: "DDS ", a 124-byte header with a 32-byte pixel
// format at offset 76 of the file, then the surfaces, tightly packed: face by
// face (cube maps hold all six, +X, -X, +Y, -Y, +Z, -Z), each face's levels
// from the largest down.
namespace dds {
constexpr std::size_t kHeaderBytes = 128; // magic included
constexpr std::size_t kSizeOffset = 4;
constexpr std::size_t kFlagsOffset = 8;
constexpr std::size_t kHeightOffset = 12;
constexpr std::size_t kWidthOffset = 16;
constexpr std::size_t kPitchOffset = 20;
constexpr std::size_t kDepthOffset = 24;
constexpr std::size_t kMipCountOffset = 28;
constexpr std::size_t kPixelFormatOffset = 76;
constexpr std::size_t kCapsOffset = 108;
constexpr std::size_t kCaps2Offset = 112;

constexpr DWORD kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8, kFlagPixelFormat = 0x1000,
                kFlagMipCount = 0x20000, kFlagLinearSize = 0x80000, kFlagDepth = 0x800000;
constexpr DWORD kPixelAlphaPixels = 0x1, kPixelAlpha = 0x2, kPixelFourCC = 0x4, kPixelRgb = 0x40,
                kPixelLuminance = 0x20000;
constexpr DWORD kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr DWORD kCaps2CubeMap = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// The largest side read; larger images are refused.
constexpr UINT kMaxSide = 32768;
}

// A .dds image in memory with its header read and every surface located.
struct DdsImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0;
    bool cube = false;
    std::vector<std::span<const std::byte>> surfaces; // face by face, levels from 0

    UINT Faces() const { return cube ? 6 : 1; }
    std::span<const std::byte> Surface(UINT face, UINT level) const { return surfaces[face * levels + level]; }
};

// Bytes of one tightly packed level.
std::size_t DdsLevelBytes(D3DFORMAT format, UINT width, UINT height);
// True for a complete, consistent 2D or cube image of a known format; bytes
// after the last surface are ignored. Volume images are refused.
bool ReadDdsImage(std::span<const std::byte> data, DdsImage& image);
