#pragma once
#include <cstdint>

// The enumerated names of stage operations, matched byte for byte; -1 for
// any other name. Texture operations and blend factors carry their Direct3D 8
// numbers, except INV_SUBTRACT (27): subtraction with swapped arguments.
std::int32_t TextureOpFromName(const char* name);
std::int32_t BlendFactorFromName(const char* name);
std::int32_t DiffuseChannelFromName(const char* name);
std::int32_t UvAxisFromName(const char* name);
