// Loads any bytes as a .tga texture of every kind on the recording backend,
// through the path that reads pixels straight into a level and the one that
// converts them, and reads back every level of what loaded.
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/win32/Window.h"
#include "render/RenderDeviceStartup.h"
#include "render/TextureRecord.h"
#include "render/TextureRelease.h"
#include "render/TextureSettings.h"
#include "render/TextureSlots.h"
#include "render/TextureTable.h"
#include "testing/FuzzScratchFile.h"
#include "testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Kept as one static object by the fuzz entry point, so the costly start-up is done once and
// shared by all runs.
struct Device {
    RecordingBackend backend;
    HWND__ window = MakeHeadlessWindow(64, 64);

    // Members are constructed before this body, so the backend and the window exist by the time
    // the render layer starts.
    Device()
    {
        backend.Log().SetEnabled(false);
        if (!rdInitialize() || !rdSetMode(&window, 64, 64, 32, 75, 24, 8, true, 0x40))
            std::abort(); // nothing would be tested
    }
};

// Touches every byte of a level, so that a memory checker sees a read outside it. The sum itself
// means nothing and may wrap.
std::uint32_t ByteSum(const PixelStore& level)
{
    std::uint32_t sum = 0;
    for (std::byte b : level.Bytes())
        sum += std::to_integer<std::uint32_t>(b);
    return sum;
}

void ReadBack(TextureHandle handle)
{
    const TextureRecord* t = rdiTextureRecord(handle);
    if (!t)
        return;
    // Volatile, since an unused plain sum would let the compiler drop the reads.
    volatile std::uint32_t sum = 0;
    // The null test sits in the loop condition, so a record without a plain texture skips this
    // loop, and one without a cube texture skips the next.
    for (UINT level = 0; t->texture && level < t->texture->GetLevelCount(); ++level)
        sum = sum + ByteSum(t->texture->Level(level)->Pixels());
    for (UINT level = 0; t->cubeTexture && level < t->cubeTexture->GetLevelCount(); ++level)
        for (int face = 0; face < 6; ++face)
            sum = sum + ByteSum(t->cubeTexture->Face(static_cast<D3DCUBEMAP_FACES>(face), level)->Pixels());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Device device;
    static const std::string file = FuzzScratchFile("fuzz.tga");
    // Cuts the four characters of ".tga", as the texture is asked for by a name without its
    // extension.
    static const std::string name = file.substr(0, file.size() - 4);
    WriteFileBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::uint32_t kinds[] = {kTextureColorAlpha, kTextureCubeBit, kTextureBumpDuDv, kTextureNormalMap};
    // Two shifts by four kinds make eight loads of the same file in each run.
    for (std::int32_t detailShift : {-1, 1}) {
        TextureDetailShift = detailShift;
        for (std::uint32_t kind : kinds) {
            ReadBack(rdLoadTexture(name.c_str(), 0, kind, -1));
            // Released after each load, so the next load of the same name does not begin with the
            // previous texture still held.
            rdReleaseAllTextures();
        }
    }
    return 0;
}
