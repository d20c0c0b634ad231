/*
 * Fills lookup textures with values computed per texel: a distance falloff in a volume, a Gaussian
 * spot in a flat image, and unit directions coded as colours in a cube map. Each creation method
 * works alone and keeps its texture handle in the renderer. The cube map gets its directions from
 * GetCubeFaceDirection, so both must use the same edge length.
 */
#include "effects/scene/SceneRenderer.h"

#include "render/RenderDeviceTexturePixels.h"
#include "render/TextureConversion.h"
#include "render/TextureSettings.h"

#include <cmath>
#include <vector>

namespace {
// The factor 0.03125 in CreateAttenuationVolume is 1/32, so it must change together with this
// side.
constexpr int kVolumeSide = 32;
constexpr int kFalloffSide = 128;
constexpr int kCubeEdge = 64;
} // namespace

void SceneRenderer::CreateAttenuationVolume()
{
    TextureBuildMipmaps = false;
    attenuationVolume = rdCreateVolumeTexture(kVolumeSide, kVolumeSide, kVolumeSide, 32, 0, kTextureVolumeAlpha,
                                              false, -1);
    // Mipmap building is off only around the creation call, and the flag is left true.
    TextureBuildMipmaps = true;
    rdLockTexture(attenuationVolume, 0);
    for (int z = 0; z < kVolumeSide; ++z)
        for (int y = 0; y < kVolumeSide; ++y)
            for (int x = 0; x < kVolumeSide; ++x) {
                // Texel 0 lies at distance zero, so the volume covers one octant. At x = 16, y = z
                // = 0 the distance is 0.5 and the stored value 127.
                const float fx = x * 0.03125f, fy = y * 0.03125f, fz = z * 0.03125f;
                float d = std::sqrt(fx * fx + fy * fy + fz * fz);
                // Without this cap the far corner would give a negative value, which must not be
                // cast to unsigned.
                if (d > 1.0f)
                    d = 1.0f;
                const auto v = static_cast<std::uint32_t>((1.0f - d) * 255);
                rdPutPixelRgba(attenuationVolume, x, y, z, v, v, v, v);
            }
    rdUnlockTexture(attenuationVolume, 0);
}

void SceneRenderer::CreateFalloffTexture()
{
    std::vector<std::uint32_t> image(kFalloffSide * kFalloffSide);
    for (int j = 0; j < kFalloffSide; ++j) {
        // Samples texel centres from about -1.488 to 1.488, symmetric about the middle.
        const float a = ((2 * j + 1) / static_cast<float>(kFalloffSide) - 1) * 1.5f;
        const float ea = std::exp(-a * a);
        for (int i = 0; i < kFalloffSide; ++i) {
            const float b = ((2 * i + 1) / static_cast<float>(kFalloffSide) - 1) * 1.5f;
            const float eb = std::exp(-b * b);
            // The product of both exponentials depends only on the distance from the centre. It
            // gives 254 at the middle texels and 3 in the corners.
            const auto v = static_cast<std::uint32_t>(eb * ea * 255);
            image[j * kFalloffSide + i] = v << 16 | v << 8 | v;
        }
    }
    falloffTexture = rdCreateTexture(kFalloffSide, kFalloffSide, 32, 0, kTextureColor, false, -1);
    rdSetTexturePixels(falloffTexture, image.data(), false);
}

Vector3* SceneRenderer::GetCubeFaceDirection(Vector3* out, int face, int x, int y)
{
    // Texel centres again: x = 0 gives -0.984375 and x = 63 gives 0.984375.
    const float s = ((x + 0.5f) / kCubeEdge) * 2 - 1;
    const float t = ((y + 0.5f) / kCubeEdge) * 2 - 1;
    Vector3 direction;
    // The faces follow the Direct3D order +X, -X, +Y, -Y, +Z, -Z. One component is always 1 or -1,
    // so the vector to normalise is never zero.
    switch (face) {
    case 0: direction = {1, -t, -s}; break;
    case 1: direction = {-1, -t, s}; break;
    case 2: direction = {s, 1, t}; break;
    case 3: direction = {s, -1, -t}; break;
    case 4: direction = {s, -t, 1}; break;
    default: direction = {-s, -t, -1}; break;
    }
    Vector3Normalize(*out, direction);
    return out;
}

void SceneRenderer::CreateNormalizationCubeMap()
{
    TextureBuildMipmaps = false;
    normalizationCubeMap = rdCreateTexture(kCubeEdge, 6 * kCubeEdge, 32, 0, kTextureCubeBit, false, -1);
    TextureBuildMipmaps = true;
    for (int face = 0; face < 6; ++face) {
        rdLockTexture(normalizationCubeMap, face);
        for (int y = 0; y < kCubeEdge; ++y)
            for (int x = 0; x < kCubeEdge; ++x) {
                Vector3 n;
                GetCubeFaceDirection(&n, face, x, y);
                // Maps -1 to 1, 0 to 128 and 1 to 255, so the cast never sees a negative number.
                rdPutPixelRgb(normalizationCubeMap, x, y, static_cast<std::uint32_t>(n.x * 127 + 128),
                              static_cast<std::uint32_t>(n.y * 127 + 128), static_cast<std::uint32_t>(n.z * 127 + 128));
            }
        rdUnlockTexture(normalizationCubeMap, face);
    }
}
