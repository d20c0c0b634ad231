#pragma once
#include "render/TextureTable.h"

#include <cstdint>

// The .dds paths of the colour and cube loaders: the file of the same name
// with the extension ".dds", decoded by the utility library at the size the
// detail shift asks for, into the first empty slot (the wanted slot is not
// used). -1 when the file is missing, the library refuses it or the table is
// full; the caller then reads the .tga file.
TextureHandle rdiLoadDdsTexture(const char* fileName, std::uint32_t ownerTag);
TextureHandle rdiLoadDdsCubeTexture(const char* fileName, std::uint32_t ownerTag);
