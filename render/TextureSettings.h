#pragma once
#include <cstdint>

// Texture-manager settings, read by creation and the loaders and written
// directly by their users. The first device creation gives them their start values.
extern bool TextureBuildMipmaps;
extern std::int32_t TextureDetailShift; // -1: none
extern float TextureBumpScale;
extern std::int32_t TextureBitDepth;
extern bool TexturePreferDds;

// What the texture table holds, and the peaks.
struct TextureStatistics {
    std::uint32_t textures = 0;
    std::uint32_t peakTextures = 0;
    std::uint32_t bytes = 0;
    std::uint32_t peakBytes = 0;
};
extern TextureStatistics g_textureStatistics;

// The start values of the first device creation.
void rdiResetTextureSettings();
