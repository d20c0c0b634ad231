/*
 * Loads a flat or cube texture from the .dds file that goes with a name and stores it in the
 * texture table. Both loaders share one template: it reads the whole file into memory, lets D3DX
 * describe it, calls the loader's own lambda to create the texture, and fills the record from what
 * the finished texture reports. A missing file, a refused image or a failed creation returns -1
 * with no record stored.
 */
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

// Swaps whatever follows the last dot: "wall.tga" becomes "wall.dds", and "wall" gets the ending
// added.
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
    // A short read counts as a failure, so a partly filled buffer does not reach D3DX.
    return file.Read(data.data(), static_cast<std::uint32_t>(data.size())) == data.size();
}

// The file's side at the detail shift in force (its own size with none).
UINT Shifted(UINT side)
{
    if (TextureDetailShift == -1)
        return side;
    // Shifts outside 0 to 31 would be undefined, so they give 0. A side of 512 at shift 2 gives
    // 128.
    return TextureDetailShift < 0 || TextureDetailShift > 31 ? 0 : side >> TextureDetailShift;
}

// A .dds file read and described; false when it is missing or not an image.
struct DdsFile {
    // D3DX reads from this buffer while it creates the texture, so the DdsFile has to live until
    // then.
    std::vector<std::byte> data;
    D3DXIMAGE_INFO info;

    bool Read(const char* fileName)
    {
        return ReadWhole(DdsName(fileName), data) &&
            SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info));
    }
    UINT Size() const { return static_cast<UINT>(data.size()); }
    // Only DXT5 is taken as having alpha; any other format is recorded as plain colour.
    std::uint32_t Kind() const { return info.Format == D3DFMT_DXT5 ? kTextureColorAlpha : kTextureColor; }
};

// Adds up the sizes that the surfaces report. A compressed format such as DXT1 uses half a byte
// per pixel, so a count of bytes per pixel would not work. For a cube this is the size of one
// face.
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

void Keep(TextureRecord& t, IDirect3DTexture8* texture)
{
    t.texture = texture;
}

// Multiplies the size already in the record, so byteSize must be set before this call.
void Keep(TextureRecord& t, IDirect3DCubeTexture8* cube)
{
    t.cubeTexture = cube;
    t.byteSize *= kCubeFaces;
}

// Reads the file, lets `create` make the texture from it and records the
// texture in the first empty slot: level-0 size, the kind from the file's
// format, no pixel format.
template <typename Texture, typename Create>
TextureHandle Load(const char* fileName, std::uint32_t ownerTag, std::uint32_t kindBits, Create create)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    const TextureHandle slot = rdiChooseTextureSlot(-1);
    DdsFile file;
    // The file is read last, so that no time goes into it without a device or a free slot.
    if (!device || slot < 0 || !file.Read(fileName))
        return -1;
    Texture* texture = nullptr;
    if (FAILED(create(device, file, &texture)))
        return -1;
    auto t = std::make_unique<TextureRecord>();
    D3DSURFACE_DESC desc;
    // The size is taken from the texture and not from the file, since the detail shift or D3DX may
    // have changed it.
    texture->GetLevelDesc(0, &desc);
    t->width = desc.Width;
    t->height = desc.Height;
    t->kind = file.Kind() | kindBits;
    t->ownerTag = ownerTag;
    t->levelCount = texture->GetLevelCount();
    t->byteSize = LevelBytes(texture);
    Keep(*t, texture);
    return rdiStoreTexture(slot, std::move(t));
}

} // namespace

TextureHandle rdiLoadDdsTexture(const char* fileName, std::uint32_t ownerTag)
{
    // D3DX_DEFAULT asks for a full mip chain, whatever TextureBuildMipmaps says, and
    // D3DFMT_UNKNOWN takes the format from the file.
    return Load<IDirect3DTexture8>(fileName, ownerTag, 0, [](IDirect3DDevice8* device, const DdsFile& file, auto out) {
        return D3DXCreateTextureFromFileInMemoryEx(device, file.data.data(), file.Size(), Shifted(file.info.Width),
                                                   Shifted(file.info.Height), D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                   D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                   out);
    });
}

TextureHandle rdiLoadDdsCubeTexture(const char* fileName, std::uint32_t ownerTag)
{
    // Cubes get mip levels only if the device can blend linearly between them; otherwise just
    // level 0 is made.
    const bool mipmaps = g_renderDevice.adapter.caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR;
    return Load<IDirect3DCubeTexture8>(
        fileName, ownerTag, kTextureCubeBit, [mipmaps](IDirect3DDevice8* device, const DdsFile& file, auto out) {
            // The faces are square, so the file's width alone gives the edge.
            return D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data.data(), file.Size(),
                                                           Shifted(file.info.Width), mipmaps ? D3DX_DEFAULT : 1, 0,
                                                           D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                           D3DX_DEFAULT, 0, nullptr, nullptr, out);
        });
}
