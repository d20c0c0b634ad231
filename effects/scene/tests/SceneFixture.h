#pragma once
#include "effects/scene/SceneRenderer.h"
#include "effects/scene/tests/TestDrawList.h"
#include "platform/d3d8/IndexBuffer.h"
#include "platform/d3d8/VertexBuffer.h"
#include "render/Material.h"
#include "render/RenderDeviceFrame.h"
#include "testing/RenderDeviceFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The corners of the triangles one indexed draw sent, each as its vertex bytes.
struct CapturedDraw {
    DWORD fvf = 0;
    UINT stride = 0;
    UINT vertexCount = 0; // the vertex range the draw declared
    std::vector<std::vector<std::byte>> corners;
    // States in effect for the draw.
    DWORD alphaBlend = 0, sourceBlend = 0, destBlend = 0, fillMode = 0, textureFactor = 0;
    DWORD colourOp[4] = {}, alphaOp[4] = {}, texCoordIndex[2] = {}, transformFlags0 = 0;
    IDirect3DBaseTexture8* texture[2] = {};
    IDirect3DSurface8* renderTarget = nullptr;

    std::size_t TriangleCount() const { return corners.size() / 3; }
    float Float(std::size_t corner, std::size_t offset) const
    {
        float f;
        std::memcpy(&f, corners[corner].data() + offset, 4);
        return f;
    }
    std::uint32_t Word(std::size_t corner, std::size_t offset) const
    {
        std::uint32_t w;
        std::memcpy(&w, corners[corner].data() + offset, 4);
        return w;
    }
    Vector3 Position(std::size_t corner) const { return {Float(corner, 0), Float(corner, 4), Float(corner, 8)}; }
};

// The texture object of a handle, as the device sees it bound.
IDirect3DBaseTexture8* TextureObject(TextureHandle handle);

// A row of quads facing -z: vertices (i, 0, z) and (i, 1, z), normals -z.
TestPart QuadStrip(int quads, float z = 10.0f);

// The scene renderer on the recording backend. Open() constructs it on the
// fixture's window; every indexed draw is captured with the triangles it sent.
class SceneRendererTest : public RenderDeviceTest {
protected:
    SceneRendererTest();
    ~SceneRendererTest() override;

    void Open();
    Material& NewMaterial(TextureHandle diffuse = -1) { return drawList_.NewMaterial(diffuse); }
    void AddRecord(TestPart& part, Material& material, std::uint32_t colour = kLitRecordColour)
    {
        drawList_.AddRecord(*renderer, part, material, colour);
    }
    // Ends an open frame, begins one and forgets the calls and draws so far.
    void BeginFrame();

    // Every triangle of every draw, as the x and y of its corners (which
    // identify the vertices of a quad strip) and the draw's z.
    using Triangle = std::array<float, 7>;
    std::multiset<Triangle> DrawnTriangles() const
    {
        std::multiset<Triangle> drawn;
        for (const CapturedDraw& d : draws)
            for (std::size_t t = 0; t < d.TriangleCount(); ++t) {
                Triangle tri{};
                for (std::size_t k = 0; k < 3; ++k) {
                    tri[2 * k] = d.Position(3 * t + k).x;
                    tri[2 * k + 1] = d.Position(3 * t + k).y;
                }
                tri[6] = d.Position(3 * t).z;
                drawn.insert(tri);
            }
        return drawn;
    }

    std::unique_ptr<SceneRenderer> renderer;
    std::vector<CapturedDraw> draws;

private:
    TestDrawList drawList_;
};
