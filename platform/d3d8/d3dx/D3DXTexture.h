#pragma once
#include "platform/d3d8/Types.h"

class IDirect3DDevice8;
class IDirect3DTexture8;
class IDirect3DCubeTexture8;

// The utility library's in-memory image functions, for .dds images: DXT1,
// DXT3, DXT5 and the plain formats A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5,
// X1R5G5B5, A1R5G5B5, A4R4G4B4, L8 and A8, with mip chains and cube maps.
// Any other data is refused with D3DXERR_INVALIDDATA and nothing is made.

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFF;
constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3DError(2905);

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
    UINT Width = 0;
    UINT Height = 0;
    UINT Depth = 0;
    UINT MipLevels = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_DDS;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT dataSize, D3DXIMAGE_INFO* info);

// Width, height (or size), mip levels: D3DX_DEFAULT or 0 take the file's
// size and a full chain. Format D3DFMT_UNKNOWN keeps the file's format. A
// level of the requested size is taken from the file when it holds one,
// else it is made by a box filter from the level above (whatever the
// filters say). Pixels equal to a colour key other than 0 become
// transparent black. The palette is not used (no palettized formats).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT dataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT dataSize, UINT size,
                                                UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                                IDirect3DCubeTexture8** texture);
