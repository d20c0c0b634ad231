#include "platform/d3d8/gl/GLDevice.h"
#include "platform/d3d8/tests/gl/GLFixture.h"

#include <functional>

namespace {
constexpr D3DCOLOR kPictureLeft = 0xFF204080, kPictureRight = 0xFFC06020, kProbe = 0xFF00FF00,
                   kLastBackground = 0xFF404040;

// A frame as the 3D view draws one: cleared, a 2 x 2 picture stretched over
// the whole target behind the scene (no depth writes), then a small quad.
// The picture's quad comes first in the vertex buffer, the probe after it.
class PictureFrame {
public:
    PictureFrame()
    {
        if (!s.Ready())
            return;
        picture_ = s.SolidTexture(2, 2, {kPictureLeft, kPictureRight, kPictureLeft, kPictureRight});
        std::vector<RhwVertex> vertices = {{-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0},
                                           {63.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 1, 0},
                                           {63.5f, 63.5f, 0.5f, 0.5f, 0xFFFFFFFF, 1, 1},
                                           {-0.5f, 63.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 1}};
        for (const RhwVertex& v : RhwQuad(40, 40, 48, 48, kProbe, 0.2f))
            vertices.push_back(v);
        vertices_ = s.VertexBuffer(kRhwFvf, vertices);
        s.device->SetStreamSource(0, vertices_, sizeof(RhwVertex));
        s.device->SetVertexShader(kRhwFvf);
    }
    ~PictureFrame()
    {
        s.device->SetStreamSource(0, nullptr, 0);
        s.device->SetTexture(0, nullptr);
        SafeRelease(vertices_);
        SafeRelease(picture_);
    }

    void Draw(DWORD clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR background = 0xFF000000)
    {
        EXPECT_EQ(s.device->Clear(0, nullptr, clearFlags, background, 1.0f, 0), D3D_OK);
        if (afterClear)
            afterClear(*this);
        EXPECT_EQ(s.device->BeginScene(), D3D_OK);
        s.device->SetTexture(0, picture_);
        s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        s.device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        EXPECT_EQ(s.device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
        s.device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        s.device->SetTexture(0, nullptr);
        s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        EXPECT_EQ(s.device->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 2), D3D_OK);
        EXPECT_EQ(s.device->EndScene(), D3D_OK);
        s.Present();
    }

    // The picture's texels from now on.
    void Repaint(D3DCOLOR left, D3DCOLOR right)
    {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(picture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            row[0] = left, row[1] = right;
        }
        picture_->UnlockRect(0);
    }

    // The picture's quad from now on, from its corners' diffuse colour and
    // where its bottom-right corner lies.
    void MoveQuad(D3DCOLOR diffuse, float right, float bottom)
    {
        RhwVertex* v = nullptr;
        ASSERT_EQ(vertices_->Lock(0, 4 * sizeof(RhwVertex), reinterpret_cast<BYTE**>(&v), 0), D3D_OK);
        v[1].x = v[2].x = right;
        v[2].y = v[3].y = bottom;
        for (int i = 0; i < 4; ++i)
            v[i].colour = diffuse;
        vertices_->Unlock();
    }

    size_t GLDraws() { return dynamic_cast<GLDevice&>(*s.device).GLDrawCount(); }
    size_t GLClears() { return dynamic_cast<GLDevice&>(*s.device).GLClearCount(); }
    size_t GLColourClears() { return dynamic_cast<GLDevice&>(*s.device).GLColourClearCount(); }

    Scene s{Backend::OpenGL};
    std::function<void(PictureFrame&)> afterClear; // each frame, between its clear and its draws

private:
    IDirect3DTexture8* picture_ = nullptr;
    IDirect3DVertexBuffer8* vertices_ = nullptr;
};

// The same frame again copies the picture's image kept from the last one
// instead of drawing it; whatever changes what the picture's draw gives is
// drawn once and then copied, and a draw that may leave a pixel as it was,
// or whose depth test may fail, is drawn every time. In every case the
// frame shows what the draws say; the last one is cleared to another colour.
struct PictureCase {
    const char* name;
    std::function<void(PictureFrame&)> change;
    DWORD clearFlags;
    size_t glDraws; // of the second frame after the change: 1 when only the probe is drawn
    size_t glClears; // of that frame: colour and depth together, or the depth alone under the picture
    size_t glColourClears; // of them, those that clear colour: none when the picture replaces it
    D3DCOLOR left, right, corner, probe; // the frame at (8, 8), (56, 8), (63, 63) and (44, 44)
};

TEST(WholeTargetDraw, SameFrameAgainCopiesThePicture)
{
    const DWORD both = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    const PictureCase cases[] = {
        {"nothing", [](PictureFrame&) {}, both, 1, 1, 0, kPictureLeft, kPictureRight, kPictureRight, kProbe},
        // as the 3D view streams its quad through a dynamic buffer
        {"the quad written again after the clear",
         [](PictureFrame& f) { f.afterClear = [](PictureFrame& g) { g.MoveQuad(0xFFFFFFFF, 63.5f, 63.5f); }; }, both,
         1, 1, 0, kPictureLeft, kPictureRight, kPictureRight, kProbe},
        // the first frame uploads the texels, the second keeps the image
        {"new texels", [](PictureFrame& f) { f.Repaint(kPictureRight, kPictureLeft); }, both, 2, 1, 0, kPictureRight,
         kPictureLeft, kPictureLeft, kProbe},
        {"new vertex colours", [](PictureFrame& f) { f.MoveQuad(0xFF808080, 63.5f, 63.5f); }, both, 1, 1, 0, 0xFF102040,
         0xFF603010, 0xFF603010, kProbe},
        {"the texture factor for the texture",
         [](PictureFrame& f) {
             f.s.device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
             f.s.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
         },
         both, 1, 1, 0, 0xFF808080, 0xFF808080, 0xFF808080, kProbe},
        {"a depth buffer not cleared", [](PictureFrame&) {}, D3DCLEAR_TARGET, 2, 1, 1, kPictureLeft, kPictureRight,
         kPictureRight, kProbe},
        {"blending on",
         [](PictureFrame& f) {
             f.s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
             f.s.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
             f.s.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         },
         both, 2, 1, 1, 0xFF6080C0, 0xFFFFA060, 0xFFFFA060, 0xFFFFFF60}, // added to the background
        {"culled", [](PictureFrame& f) { f.s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); }, both, 2, 1, 1,
         kLastBackground, kLastBackground, kLastBackground, kLastBackground},
        {"short of the last column", [](PictureFrame& f) { f.MoveQuad(0xFFFFFFFF, 62.5f, 63.5f); }, both, 2, 1, 1,
         kPictureLeft, kPictureRight, kLastBackground, kProbe},
    };
    for (const PictureCase& c : cases) {
        PictureFrame f;
        ASSERT_TRUE(f.s.Ready());
        f.Draw();
        f.Draw();
        c.change(f);
        f.Draw(c.clearFlags);
        const size_t draws = f.GLDraws(), clears = f.GLClears(), colourClears = f.GLColourClears();
        f.Draw(c.clearFlags, kLastBackground);
        EXPECT_EQ(f.GLDraws() - draws, c.glDraws) << c.name;
        EXPECT_EQ(f.GLClears() - clears, c.glClears) << c.name;
        EXPECT_EQ(f.GLColourClears() - colourClears, c.glColourClears) << c.name;
        EXPECT_TRUE(NearColour(f.s.Pixel(8, 8), c.left & 0xFFFFFF, 0)) << c.name;
        EXPECT_TRUE(NearColour(f.s.Pixel(56, 8), c.right & 0xFFFFFF, 0)) << c.name;
        EXPECT_TRUE(NearColour(f.s.Pixel(63, 63), c.corner & 0xFFFFFF, 0)) << c.name;
        EXPECT_TRUE(NearColour(f.s.Pixel(44, 44), c.probe & 0xFFFFFF, 0)) << c.name;
    }
}
}
