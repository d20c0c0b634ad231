#pragma once
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/Texture.h"
#include "render/RenderDeviceState.h"
#include "render/TextureTable.h"
#include "testing/RenderDeviceFixture.h"
#include "testing/TgaFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The device layer on the recording backend; Open creates the windowed
// device, so adapter changes go before it. Texture files are written into
// the test's temporary folder.
class TextureTest : public RenderDeviceTest {
protected:
    void Open() { ASSERT_TRUE(OpenWindowed()) << Log().Text(); }
    RecordingAdapter& Adapter() { return backend.Config().adapters[0]; }
    // The adapter no longer offers the format for textures.
    void Unsupport(D3DFORMAT format)
    {
        for (auto* formats : {&Adapter().textureFormats, &Adapter().renderTargetFormats})
            formats->erase(std::remove(formats->begin(), formats->end(), format), formats->end());
    }

    using TgaPixel = std::function<std::vector<std::uint8_t>(int, int)>;

    // A TGA file of width x height pixels whose depth / 8 bytes are pixel(x, y),
    // its rows stored from the top or from the bottom.
    static std::string TgaBytes(int width, int height, int depth, const TgaPixel& pixel, bool topDown = true)
    {
        TgaFixture f;
        f.imageType = depth == 8 ? 3 : 2;
        f.width = static_cast<std::uint16_t>(width);
        f.height = static_cast<std::uint16_t>(height);
        f.pixelDepth = static_cast<std::uint8_t>(depth);
        f.descriptor = (topDown ? 0x20 : 0) | (depth == 32 ? 8 : 0);
        f.pixels.reserve(static_cast<std::size_t>(width) * height * depth / 8);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                for (std::uint8_t b : pixel(x, topDown ? row : height - 1 - row))
                    f.pixels += static_cast<char>(b);
        return MakeTgaFile(f);
    }
    // A top-down TGA file.
    static void WriteTga(const std::string& fileName, int width, int height, int depth, const TgaPixel& pixel)
    {
        WriteFileBytes(fileName, TgaBytes(width, height, depth, pixel));
    }

    static TextureRecord& Record(TextureHandle handle) { return *g_renderDevice.textures.at(handle); }

    // A level (of a cube face) as the recording backend holds it.
    static PixelStore& Level(TextureHandle handle, UINT level, int face = -1)
    {
        TextureRecord& t = Record(handle);
        IDirect3DSurface8* s =
            face < 0 ? t.texture->Level(level) : t.cubeTexture->Face(static_cast<D3DCUBEMAP_FACES>(face), level);
        return s->Pixels();
    }
    // Texel (x, y) of a level of a 4-byte format.
    static std::uint32_t Texel32(TextureHandle handle, UINT level, int x, int y, int face = -1)
    {
        PixelStore& p = Level(handle, level, face);
        std::uint32_t v = 0;
        std::memcpy(&v, p.Bytes().data() + static_cast<std::ptrdiff_t>(y) * p.RowPitch() + x * 4, 4);
        return v;
    }
};
