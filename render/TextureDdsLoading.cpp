#include "render/TextureDdsLoading.h"

#include "foundation/FileStream.h"
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/d3dx/D3DXTexture.h"
#include "render/RenderDeviceState.h"
#include "render/TextureImages.h"
#include "render/TextureRecord.h"
#include "render/TextureSettings.h"
#include "render/TextureSlots.h"

#include <string>
#include <vector>

namespace {

std::string DdsName(const char* fileName)
{
    std::string name = fileName;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name + ".dds";
}

bool ReadWhole(const std::string& name, std::vector<std::byte>& data)
{
    FileStream file(name.c_str(), kFileRead);
    if (!file.IsOpen())
        return false;
    data.resize(file.GetSize());
    return file.Read(data.data(), static_cast<std::uint32_t>(data.size())) == data.size();
}

// The file's side at the detail shift in force (its own size with none).
UINT Shifted(UINT side)
{
    if (TextureDetailShift == -1)
        return side;
    return TextureDetailShift < 0 || TextureDetailShift > 31 ? 0 : side >> TextureDetailShift;
}

// A .dds file read and described; false when it is missing or not an image.
struct DdsFile {
    std::vector<std::byte> data;
    D3DXIMAGE_INFO info;

    bool Read(const char* fileName)
    {
        return ReadWhole(DdsName(fileName), data) &&
            SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info));
    }
    UINT Size() const { return static_cast<UINT>(data.size()); }
    std::uint32_t Kind() const { return info.Format == D3DFMT_DXT5 ? kTextureColorAlpha : kTextureColor; }
};

template <typename Texture>
std::uint32_t LevelBytes(Texture* texture)
{
    std::uint32_t bytes = 0;
    D3DSURFACE_DESC desc;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level)
        if (SUCCEEDED(texture->GetLevelDesc(level, &desc)))
            bytes += desc.Size;
    return bytes;
}

template <typename Texture>
std::unique_ptr<TextureRecord> Record(Texture* texture, std::uint32_t kind, std::uint32_t ownerTag)
{
    auto t = std::make_unique<TextureRecord>();
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    t->width = desc.Width;
    t->height = desc.Height;
    t->kind = kind;
    t->ownerTag = ownerTag;
    t->levelCount = texture->GetLevelCount();
    t->byteSize = LevelBytes(texture);
    return t;
}

} // namespace

TextureHandle rdiLoadDdsTexture(const char* fileName, std::uint32_t ownerTag)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    const TextureHandle slot = rdiChooseTextureSlot(-1);
    DdsFile file;
    if (!device || slot < 0 || !file.Read(fileName))
        return -1;
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, file.data.data(), file.Size(), Shifted(file.info.Width),
                                                   Shifted(file.info.Height), D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                   D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                   &texture)))
        return -1;
    std::unique_ptr<TextureRecord> t = Record(texture, file.Kind(), ownerTag);
    t->texture = texture;
    return rdiStoreTexture(slot, std::move(t));
}

TextureHandle rdiLoadDdsCubeTexture(const char* fileName, std::uint32_t ownerTag)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    const TextureHandle slot = rdiChooseTextureSlot(-1);
    DdsFile file;
    if (!device || slot < 0 || !file.Read(fileName))
        return -1;
    const bool mipmaps = g_renderDevice.adapter.caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR;
    IDirect3DCubeTexture8* cube = nullptr;
    if (FAILED(D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data.data(), file.Size(),
                                                       Shifted(file.info.Width), mipmaps ? D3DX_DEFAULT : 1, 0,
                                                       D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                       nullptr, nullptr, &cube)))
        return -1;
    std::unique_ptr<TextureRecord> t = Record(cube, file.Kind() | kTextureCubeBit, ownerTag);
    t->byteSize *= kCubeFaces;
    t->cubeTexture = cube;
    return rdiStoreTexture(slot, std::move(t));
}
