/*
 * Compares the mip levels held by OpenGL with the CPU copies of the same texture, texel by texel.
 * For each format a generated image goes through rdSetTexturePixels; GlLevel then reads a level
 * back from GL, CpuTexel decodes the same texel from the CPU store, and Near compares the two. The
 * first face of level 0 is also checked against the source image, which ties the CPU copy to the
 * input. The smaller levels are checked for agreement between the two copies, not for how they
 * were filtered.
 */
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/gl/GLTexture.h"
#include "render/TexelFormat.h"
#include "render/TextureConversion.h"
#include "render/TextureImages.h"
#include "render/TextureSettings.h"
#include "render/TextureSlots.h"
#include "testing/GLDeviceFixture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using TextureLevelsGLTest = GLDeviceTest;

// A texel of a CPU level as 0xAARRGGBB through the record's pixel format.
std::uint32_t CpuTexel(const PixelStore& p, const PixelFormat& format, UINT x, UINT y)
{
    // Rows are stepped by the store's pitch, not by width times texel size, because a row may be
    // longer than its texels.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(p.Bytes().data()) +
        static_cast<std::size_t>(y) * p.RowPitch() + static_cast<std::size_t>(x) * format.bytesPerPixel;
    const TexelChannels c = rdiTexelToChannels(rdiReadTexel(bytes, format.bytesPerPixel), format);
    return c.alpha << 24 | c.red << 16 | c.green << 8 | c.blue;
}

// One level of the GL texture as 0xAARRGGBB words, rows from the top.
std::vector<std::uint32_t> GlLevel(GLenum image, GLint level, UINT width, UINT height)
{
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
    GLint storedWidth = 0, storedHeight = 0;
    glGetTexLevelParameteriv(image, level, GL_TEXTURE_WIDTH, &storedWidth);
    glGetTexLevelParameteriv(image, level, GL_TEXTURE_HEIGHT, &storedHeight);
    // glGetTexImage writes as many texels as GL has stored, whatever the buffer holds, so a level
    // of another size must be refused before the read or it could overrun the vector. The empty
    // result then fails the caller's size check.
    if (storedWidth != static_cast<GLint>(width) || storedHeight != static_cast<GLint>(height)) {
        ADD_FAILURE() << "GL level " << level << " is " << storedWidth << " x " << storedHeight;
        return {};
    }
    // Texels are 4 bytes, so an alignment of 4 adds no row padding. On a little-endian machine the
    // bytes blue, green, red, alpha read back as one 0xAARRGGBB word.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(image, level, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Channels apart by at most `tolerance`; alpha only where the format has it.
bool Near(std::uint32_t gl, std::uint32_t cpu, int tolerance, bool alpha)
{
    // Shifts 0, 8 and 16 are blue, green and red; alpha at 24 is reached only with the limit of
    // 32.
    for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8) {
        const int a = static_cast<int>((gl >> shift) & 0xFF), b = static_cast<int>((cpu >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance)
            return false;
    }
    return true;
}

// An image whose every texel differs, so that a level out of place or a
// filter that drops a texel shows.
std::vector<std::uint32_t> Pattern(UINT width, UINT height)
{
    std::vector<std::uint32_t> image(static_cast<std::size_t>(width) * height);
    // The fixed seed gives the same image on every run. With an odd increment and a multiplier
    // that leaves 1 when divided by 4, the 32-bit sequence has full period, so no word repeats
    // within an image. Unsigned overflow wraps and is part of the sequence.
    std::uint32_t state = 99;
    for (std::uint32_t& texel : image) {
        state = state * 1664525u + 1013904223u;
        texel = state;
    }
    return image;
}

// rdSetTexturePixels builds the chain on the processor; the levels that
// OpenGL samples are the CPU copies' levels, in every format the loaders make.
TEST_F(TextureLevelsGLTest, MipLevelsOnTheGpuMatchTheCpuCopy)
{
    struct Case {
        const char* name;
        std::uint32_t width, height; // a cube map's image is six faces high
        std::int32_t bitDepth;
        std::uint32_t kind;
        // A 4-bit channel has steps of 255 / 15 = 17, so its tolerance allows one step; 7 is less
        // than a 5-bit step of about 8.2.
        int tolerance; // 5- and 6-bit channels widen to 8 bits on upload
        D3DFORMAT format;
    } cases[] = {
        {"colour with alpha", 32, 16, 32, kTextureColorAlpha, 0, D3DFMT_A8R8G8B8},
        {"colour", 16, 32, 32, kTextureColor, 0, D3DFMT_R8G8B8},
        {"16-bit colour", 32, 8, 16, kTextureColor, 7, D3DFMT_R5G6B5},
        {"16-bit alpha", 8, 8, 16, kTextureColorAlpha, 17, D3DFMT_A4R4G4B4},
        {"cube map", 8, 48, 32, kTextureColorAlpha | kTextureCubeBit, 0, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureBuildMipmaps = true;
        const TextureHandle h = rdCreateTexture(c.width, c.height, c.bitDepth, 0, c.kind, false, -1);
        ASSERT_GE(h, 0);
        const TextureRecord& t = *rdiTextureRecord(h);
        ASSERT_EQ(t.pixelFormat.format, c.format);
        const std::vector<std::uint32_t> original = Pattern(c.width, c.height);
        // The upload gets a writable copy, so the later comparison with the original holds even if
        // the call changes its buffer.
        std::vector<std::uint32_t> image = original;
        ASSERT_TRUE(rdSetTexturePixels(h, image.data(), false));

        IDirect3DBaseTexture8& base = t.IsCube() ? static_cast<IDirect3DBaseTexture8&>(*t.cubeTexture)
                                                 : static_cast<IDirect3DBaseTexture8&>(*t.texture);
        const GLTextureObject& gl = GLTextureOf(base);
        glBindTexture(gl.target, gl.name);
        GLint maxLevel = -1;
        glGetTexParameteriv(gl.target, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        // GL counts levels from 0, so a chain of 6 levels has a maximum level of 5; a larger value
        // would make GL expect levels that were never supplied.
        EXPECT_EQ(maxLevel, static_cast<GLint>(base.GetLevelCount()) - 1);

        const bool alpha = t.pixelFormat.alphaMask != 0;
        const int faces = t.IsCube() ? 6 : 1;
        for (UINT level = 0; level < base.GetLevelCount(); ++level)
            for (int face = 0; face < faces; ++face) {
                const PixelStore& cpu = t.IsCube()
                    ? t.cubeTexture->Face(static_cast<D3DCUBEMAP_FACES>(face), level)->Pixels()
                    : t.texture->Level(level)->Pixels();
                // The six GL face targets are consecutive and in the same order as
                // D3DCUBEMAP_FACES, so one index selects the same face on both sides.
                const GLenum image2d = t.IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
                const std::vector<std::uint32_t> texels =
                    GlLevel(image2d, static_cast<GLint>(level), cpu.Width(), cpu.Height());
                // An ASSERT, because the loop below indexes texels by the CPU size and an empty
                // result must not reach it.
                ASSERT_EQ(texels.size(), std::size_t{cpu.Width()} * cpu.Height()) << "level " << level;
                int mismatches = 0;
                for (UINT y = 0; y < cpu.Height(); ++y)
                    for (UINT x = 0; x < cpu.Width(); ++x) {
                        const std::uint32_t expected = CpuTexel(cpu, t.pixelFormat, x, y);
                        const std::uint32_t actual = texels[std::size_t{y} * cpu.Width() + x];
                        // Face 0 occupies the first rows of a cube map's image, so y * c.width + x
                        // finds the source texel for both kinds of texture. The source is first
                        // reduced to the texture's format, so the loss of bits is equal on both
                        // sides and the match can be exact.
                        if (level == 0 && face == 0) {
                            const TexelChannels source = rdiTexelToChannels(
                                rdiArgbToTexel(original[std::size_t{y} * c.width + x], t.pixelFormat), t.pixelFormat);
                            EXPECT_EQ(expected, source.alpha << 24 | source.red << 16 | source.green << 8 | source.blue)
                                << "the CPU copy holds the image at " << x << ", " << y;
                        }
                        // The counter restarts for each face of each level and limits the output
                        // to three reports there; a misplaced level would otherwise print every
                        // texel.
                        if (!Near(actual, expected, c.tolerance, alpha) && mismatches++ < 3)
                            ADD_FAILURE() << "level " << level << " face " << face << " texel " << x << ", " << y
                                          << std::hex << ": GL 0x" << actual << ", CPU 0x" << expected;
                    }
            }
        rdReleaseTexture(h);
    }
}

} // namespace
