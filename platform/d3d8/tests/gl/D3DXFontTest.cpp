/*
 * Draws text through a D3DX font on the OpenGL backend and judges it by the pixels that reach the
 * 64 x 64 target. The fixture clears to black, so any non-zero pixel comes from the text. Each
 * test draws inside a scene, presents, and only then reads pixels back, either through a count
 * over a rectangle or one by one.
 */
#include "platform/d3d8/d3dx/D3DXFont.h"
#include "platform/d3d8/tests/gl/GLFixture.h"

namespace {
struct Coverage {
    int inside = 0;       // pixels of the text colour inside the rectangle
    int outside = 0;      // pixels not black outside it
    int full = 0;         // pixels exactly the text colour
};

// Right and bottom edges are exclusive, as usual for RECT. Pixels carry no alpha, so black
// compares as 0. A partly covered glyph edge counts as inside but not as full, while a full pixel
// counts as both.
Coverage Measure(const Scene& s, const RECT& r, D3DCOLOR colour)
{
    Coverage c;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const D3DCOLOR p = s.Pixel(x, y);
            const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if (!in && p != 0)
                ++c.outside;
            if (in && p != 0)
                ++c.inside;
            if (in && NearColour(p, colour & 0xFFFFFF, 1))
                ++c.full;
        }
    return c;
}

class GLText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s.Ready());
        gdi = CreateFontA(16, 10, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
        ASSERT_EQ(D3DXCreateFont(s.device, gdi, &font), D3D_OK);
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override
    {
        SafeRelease(font);
        DeleteObject(gdi);
    }

    // Takes the rectangle by value because DrawTextA gets a pointer to it. Uses EXPECT since
    // ASSERT cannot be used in a function that returns a value.
    int Draw(const char* text, RECT r, DWORD format, D3DCOLOR colour)
    {
        EXPECT_EQ(s.device->BeginScene(), D3D_OK);
        const int height = font->DrawTextA(text, -1, &r, format, colour);
        EXPECT_EQ(s.device->EndScene(), D3D_OK);
        return height;
    }

    Scene s{Backend::OpenGL};
    HFONT gdi = nullptr;
    ID3DXFont* font = nullptr;
};

TEST_F(GLText, TextLandsInsideItsRectangleInItsColour)
{
    const RECT r{6, 10, 60, 30};
    // One line of text reports the cell height the GDI font was created with, 16.
    EXPECT_EQ(Draw("Hi", r, DT_NOCLIP, 0xFF00FF00), 16);
    s.Present();
    Coverage c = Measure(s, r, 0xFF00FF00);
    EXPECT_GT(c.inside, 20);
    EXPECT_GT(c.full, 4) << "fully covered pixels show the colour itself";
    EXPECT_EQ(c.outside, 0);
}

TEST_F(GLText, ClippedTextStaysInsideASmallRectangle)
{
    const RECT r{10, 20, 30, 28};
    // Without DT_NOCLIP the text is cut to 20 x 8 pixels, yet the returned height is still the
    // whole line's 16.
    EXPECT_EQ(Draw("WWWWWW", r, DT_LEFT | DT_TOP, 0xFFFF8000), 16);
    s.Present();
    Coverage c = Measure(s, r, 0xFFFF8000);
    EXPECT_GT(c.inside, 10);
    EXPECT_EQ(c.outside, 0);
}

TEST_F(GLText, AlphaOfTheColourBlendsTheText)
{
    const RECT r{4, 4, 64, 64};
    Draw("H", r, DT_NOCLIP, 0x80FFFFFF);
    s.Present();
    int half = 0, bright = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int red = static_cast<int>(s.Pixel(x, y) >> 16);
            // White at alpha 0x80 over black gives about 0x80; the range allows 4 either way.
            // Antialiased edges come out darker and count in neither total.
            half += red >= 0x7C && red <= 0x84;
            bright += red > 0x84;
        }
    EXPECT_GT(half, 10);
    EXPECT_EQ(bright, 0);
}

TEST_F(GLText, LaterDrawsSeeTheStatesTheyHadBefore)
{
    // With this operation stage 0 passes the diffuse colour through, so the quad below shows
    // 0x2040C0 only if the text draw puts the stage back.
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    Draw("Hi", {0, 0, 64, 64}, DT_NOCLIP, 0xFFFFFFFF);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, 0xFF2040C0), 2);
    s.Present();
    EXPECT_TRUE(NearColour(s.Pixel(32, 32), 0x2040C0)) << "no blending and no glyph texture left behind";
}
}
