/*
 * Defines the texture settings and statistics shared by creation and loading; a changed start
 * value belongs both here and in the reset.
 */
#include "render/TextureSettings.h"

bool TextureBuildMipmaps = true;
std::int32_t TextureDetailShift = -1;
float TextureBumpScale = 1.0f;
std::int32_t TextureBitDepth = 32;
bool TexturePreferDds = false;
TextureStatistics g_textureStatistics;

void rdiResetTextureSettings()
{
    TextureBitDepth = 32;
    TextureBumpScale = 1.0f;
    TextureBuildMipmaps = true;
    TextureDetailShift = -1;
    TexturePreferDds = false;
    g_textureStatistics = {};
}
