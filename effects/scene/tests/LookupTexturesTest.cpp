/*
 * Opens the renderer and compares single texels of three lookup textures with known values. Each
 * test takes a handle the renderer keeps after Open, looks up its record in
 * g_renderDevice.textures and reads level 0 through Texel.
 */
#include "effects/scene/tests/SceneFixture.h"

#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/Volume.h"
#include "platform/d3d8/VolumeTexture.h"
#include "render/RenderDeviceState.h"

#include <cstring>

namespace {

// A texel of a 24- or 32-bit format (the adapter offers R8G8B8 first for colour textures).
std::uint32_t Texel(const PixelStore& pixels, int x, int y, int z = 0)
{
    // On a little-endian machine the copied bytes fill v from the low end, so a 3-byte texel
    // leaves the top byte zero.
    const int bytes = pixels.Format() == D3DFMT_R8G8B8 ? 3 : 4;
    std::uint32_t v = 0;
    std::memcpy(&v, pixels.Bytes().data() + z * pixels.SlicePitch() + y * pixels.RowPitch() + bytes * x, bytes);
    return v;
}

TEST_F(SceneRendererTest, AttenuationVolumeFallsOffFromItsFirstCorner)
{
    Open();
    ASSERT_GE(renderer->attenuationVolume, 0);
    const TextureRecord& r = *g_renderDevice.textures[renderer->attenuationVolume];
    EXPECT_EQ(r.levelCount, 1u);
    const PixelStore& pixels = r.volumeTexture->Level(0)->Pixels();
    const struct {
        int x, y, z;
        std::uint32_t value;
    } cases[] = {{31, 0, 0, 7}, {31, 31, 31, 0}, {0, 0, 0, 255}, {0, 0, 16, 127}};
    // The value is repeated in four bytes, so 127 must read as 0x7F7F7F7F, alpha included.
    for (const auto& c : cases)
        EXPECT_EQ(Texel(pixels, c.x, c.y, c.z), c.value * 0x01010101u) << c.x << ", " << c.y << ", " << c.z;
}

TEST_F(SceneRendererTest, FalloffTextureIsAGaussianWithMipLevels)
{
    // Must be set before Open, so that the renderer meets an adapter without volume textures when
    // it makes its own.
    backend.Config().adapters[0].caps.MaxVolumeExtent = 0;
    Open();
    ASSERT_GE(renderer->falloffTexture, 0);
    const TextureRecord& r = *g_renderDevice.textures[renderer->falloffTexture];
    EXPECT_GT(r.levelCount, 1u);
    const PixelStore& pixels = r.texture->Level(0)->Pixels();
    // The peak lies between texels 63 and 64, which is why both read 254 and opposite corners
    // match.
    const struct {
        int x, y;
        std::uint32_t value;
    } cases[] = {{63, 63, 254}, {64, 64, 254}, {0, 0, 3}, {127, 127, 3}, {0, 127, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(Texel(pixels, c.x, c.y) & 0xFFFFFF, c.value * 0x010101u) << c.x << ", " << c.y;
}

TEST_F(SceneRendererTest, NormalizationCubeMapPacksEachTexelsDirection)
{
    Open();
    ASSERT_GE(renderer->normalizationCubeMap, 0);
    const TextureRecord& r = *g_renderDevice.textures[renderer->normalizationCubeMap];
    EXPECT_EQ(r.levelCount, 1u);
    const struct {
        int face, x, y;
        std::uint32_t rgb;
    } cases[] = {
        {0, 0, 0, 0xCAC8C8},   // (202, 200, 200)
        {4, 31, 31, 0x7E81FE}, // (126, 129, 254)
        {4, 32, 32, 0x817EFE}, // (129, 126, 254)
        {1, 32, 32, 0x017E81}, // about -x
        {3, 32, 32, 0x81017E}, // about -y
    };
    // A component from -1 to 1 is packed into a byte with zero near 127, so on face 1 a red of
    // 0x01 is nearly -1. The mask drops the top byte, which a 24-bit format does not have.
    for (const auto& c : cases) {
        const PixelStore& pixels = r.cubeTexture->Face(static_cast<D3DCUBEMAP_FACES>(c.face), 0)->Pixels();
        EXPECT_EQ(Texel(pixels, c.x, c.y) & 0xFFFFFF, c.rgb) << c.face << ": " << c.x << ", " << c.y;
    }
}

} // namespace
