#pragma once
#include "platform/d3d8/Device.h"
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/gl/GLDirect3D8.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/d3d8/recording/RecordingDevice.h"
#include "platform/d3d8/tests/PresentParameters.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

struct XyzVertex {
    float x, y, z;
    D3DCOLOR colour;
};

// A left-handed perspective projection as Direct3D builds it (depth 0..1).
inline D3DMATRIX Perspective(float fovY, float aspect, float zn, float zf)
{
    D3DMATRIX m{};
    float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
    m.m[0][0] = xs;
    m.m[1][1] = ys;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

// A 64 x 64 X8R8G8B8 device with a D24S8 depth buffer on one of the two
// backends, and the means to draw small scenes and probe pixel centres.
enum class Backend { OpenGL, Recording };

class Scene {
public:
    explicit Scene(Backend backend)
    {
        if (backend == Backend::Recording) {
            recording_ = std::make_unique<RecordingBackend>();
            d3d = recording_->CreateDirect3D();
        } else {
            std::string error;
            d3d = CreateGLDirect3D8(error);
            EXPECT_NE(d3d, nullptr) << error;
        }
        if (!d3d)
            return;
        params = Parameters();
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        if (device)
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }

    ~Scene()
    {
        SafeRelease(device);
        SafeRelease(d3d);
    }

    D3DPRESENT_PARAMETERS Parameters() { return WindowedPresentParameters(&window, 64, 64, D3DSWAPEFFECT_DISCARD); }

    bool Ready() const { return device != nullptr; }
    // Texture stages a draw now would process; both backends answer it.
    DWORD ProcessedStages() const { return dynamic_cast<RecordingDevice&>(*device).ProcessedStageCount(); }
    CallLog* Log() { return recording_ ? &recording_->Log() : nullptr; }

    // A managed vertex buffer of this FVF holding the vertices (null on failure), for the caller to release.
    template <class Vertex>
    IDirect3DVertexBuffer8* VertexBuffer(DWORD fvf, const std::vector<Vertex>& vertices)
    {
        IDirect3DVertexBuffer8* vb = nullptr;
        UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
        EXPECT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
        BYTE* data = nullptr;
        if (!vb || vb->Lock(0, 0, &data, 0) != D3D_OK) {
            ADD_FAILURE() << "no vertex buffer to write";
            SafeRelease(vb);
            return nullptr;
        }
        std::memcpy(data, vertices.data(), bytes);
        vb->Unlock();
        return vb;
    }

    // Draws a list of vertices of this FVF from a vertex buffer.
    template <class Vertex>
    void Draw(DWORD fvf, D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, UINT primitives)
    {
        IDirect3DVertexBuffer8* vb = VertexBuffer(fvf, vertices);
        ASSERT_NE(vb, nullptr);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        device->SetVertexShader(fvf);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(type, 0, primitives), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        device->SetStreamSource(0, nullptr, 0);
        vb->Release();
    }

    // A single-level managed texture of a 32-bit format filled with one colour per pixel.
    IDirect3DTexture8* SolidTexture(UINT width, UINT height, const std::vector<D3DCOLOR>& pixels,
                                    D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < height; ++y)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * width], width * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // A 90 degree view, near 1 and far 100: at view depth z, x and y from -z to z fill the target.
    void NinetyDegreeView()
    {
        D3DMATRIX projection = Perspective(3.14159265f / 2, 1.0f, 1.0f, 100.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    void Present() { ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); }

    // A one-level render-target texture, set as the render target without a
    // depth buffer; `level` is its surface, held by the texture.
    IDirect3DTexture8* TargetTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8*& level)
    {
        IDirect3DTexture8* texture = nullptr;
        level = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture),
                  D3D_OK);
        if (!texture || texture->GetSurfaceLevel(0, &level) != D3D_OK)
            return texture;
        level->Release();
        EXPECT_EQ(device->SetRenderTarget(level, nullptr), D3D_OK);
        return texture;
    }

    // Every pixel of a 32-bit render-target surface as 0xAARRGGBB, rows from the top.
    std::vector<D3DCOLOR> ReadPixels(IDirect3DSurface8* target)
    {
        D3DSURFACE_DESC desc;
        EXPECT_EQ(target->GetDesc(&desc), D3D_OK);
        std::vector<D3DCOLOR> pixels(static_cast<size_t>(desc.Width) * desc.Height);
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image), D3D_OK);
        if (!image)
            return pixels;
        EXPECT_EQ(device->CopyRects(target, nullptr, 0, image, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width],
                        static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        desc.Width * 4);
        image->UnlockRect();
        image->Release();
        return pixels;
    }

    // The presented pixel at (x, y) as 0x00RRGGBB.
    D3DCOLOR Pixel(int x, int y) const
    {
        return window.front.pixels[static_cast<size_t>(y) * window.front.width + x] & 0xFFFFFF;
    }

    HWND__ window = MakeHeadlessWindow(64, 64);
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS params;

private:
    std::unique_ptr<RecordingBackend> recording_;
};

// The lowest `channels` bytes within `tolerance` of each other.
inline ::testing::AssertionResult NearChannels(D3DCOLOR actual, D3DCOLOR expected, int tolerance, int channels)
{
    for (int shift = 0; shift < 8 * channels; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%0*X, expected 0x%0*X", 2 * channels, actual, 2 * channels,
                          expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Red, green and blue within `tolerance` of each other.
inline ::testing::AssertionResult NearColour(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2)
{
    return NearChannels(actual, expected, tolerance, 3);
}

// Alpha, red, green and blue within `tolerance` of each other.
inline ::testing::AssertionResult NearArgb(D3DCOLOR actual, D3DCOLOR expected, int tolerance)
{
    return NearChannels(actual, expected, tolerance, 4);
}

struct RhwVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Two triangles covering the pixels [x0, x1) x [y0, y1), clockwise, texture 0..1.
inline std::vector<RhwVertex> RhwQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.5f)
{
    x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
    return {{x0, y0, z, 1, colour, 0, 0}, {x1, y0, z, 1, colour, 1, 0}, {x0, y1, z, 1, colour, 0, 1},
            {x1, y0, z, 1, colour, 1, 0}, {x1, y1, z, 1, colour, 1, 1}, {x0, y1, z, 1, colour, 0, 1}};
}
