/*
 * Compares the fixed-function pipeline's texture stages, blend factors and cube map lookup with
 * the same arithmetic done on the CPU. Each test sets device state, clears, draws a quad over the
 * 64 x 64 target, presents and reads a pixel. The tests run once per backend: OpenGL is judged by
 * its pixels, while the recording backend, recognised by a non-null Log(), has none and is checked
 * through call counts or the number of processed stages where a test has such a check.
 */
#include "platform/d3d8/CubeTexture.h"
#include "platform/d3d8/tests/gl/GLFixture.h"

#include <algorithm>

namespace {
// Channel arithmetic as D3D does it, on 0..255 values, saturated.
int Sat(double v)
{
    // Clamping first keeps the value non-negative, so adding 0.5 and truncating rounds to nearest.
    // For example, 289.1 becomes 255 and -64 becomes 0.
    return static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5);
}

// Channels must already be within 0..255, since nothing is masked and a larger one would spill
// into its neighbour. Alpha stays 0, as in the pixels read back.
D3DCOLOR Rgb(int r, int g, int b)
{
    return static_cast<D3DCOLOR>(r << 16 | g << 8 | b);
}

// Texture colour T, diffuse D: the result of `op` on (T, D) per channel.
struct OpCase {
    const char* name;
    DWORD op;
    // The result may leave 0..1; Sat clamps it afterwards.
    double (*formula)(double a1, double a2); // on 0..1
};

// The order matters: the cascade test takes entry 2 as MODULATE.
const OpCase kOps[] = {
    {"SELECTARG1", D3DTOP_SELECTARG1, [](double a, double) { return a; }},
    {"SELECTARG2", D3DTOP_SELECTARG2, [](double, double b) { return b; }},
    {"MODULATE", D3DTOP_MODULATE, [](double a, double b) { return a * b; }},
    {"MODULATE2X", D3DTOP_MODULATE2X, [](double a, double b) { return 2 * a * b; }},
    {"MODULATE4X", D3DTOP_MODULATE4X, [](double a, double b) { return 4 * a * b; }},
    {"ADD", D3DTOP_ADD, [](double a, double b) { return a + b; }},
    {"ADDSIGNED", D3DTOP_ADDSIGNED, [](double a, double b) { return a + b - 0.5; }},
    {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, [](double a, double b) { return (a + b - 0.5) * 2; }},
    {"SUBTRACT", D3DTOP_SUBTRACT, [](double a, double b) { return a - b; }},
    {"ADDSMOOTH", D3DTOP_ADDSMOOTH, [](double a, double b) { return a + b - a * b; }},
};

// Together with the diffuse colour these reach both ends of the clamp: red subtracts to 64 - 128 =
// -64 and green adds to 192 + 96 = 288.
constexpr int kTex[3] = {0x40, 0xC0, 0x80};  // r, g, b of the texture
constexpr int kDiff[3] = {0x80, 0x60, 0x20}; // of the diffuse colour

// Scales each channel to 0..1, applies the formula and scales back. MODULATE on the two colours
// above gives 64 * 128 / 255 = 32, 192 * 96 / 255 = 72 and 128 * 32 / 255 = 16, so 0x204810.
D3DCOLOR Expected(const OpCase& c, const int (&a1)[3], const int (&a2)[3])
{
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = Sat(255.0 * c.formula(a1[i] / 255.0, a2[i] / 255.0));
    return Rgb(out[0], out[1], out[2]);
}

class FixedFunction : public ::testing::TestWithParam<Backend> {};

TEST_P(FixedFunction, EveryColourOperationOnOneStage)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    // A single opaque texel makes the sampled colour the same at every pixel, whatever the texture
    // coordinates are.
    IDirect3DTexture8* texture = s.SolidTexture(1, 1, {0xFF000000u | Rgb(kTex[0], kTex[1], kTex[2])});
    s.device->SetTexture(0, texture);
    D3DCOLOR diffuse = 0xFF000000u | Rgb(kDiff[0], kDiff[1], kDiff[2]);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    for (const OpCase& c : kOps) {
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        s.device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, diffuse), 2);
        s.Present();
        if (!s.Log()) {
            EXPECT_TRUE(NearColour(s.Pixel(32, 32), Expected(c, kTex, kDiff))) << c.name;
        }
    }
    if (CallLog* log = s.Log()) {
        // Without pixels, what can be checked is that each operation led to exactly one draw call.
        EXPECT_EQ(log->Count("DrawPrimitive"), std::size(kOps));
    }
    s.device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_P(FixedFunction, ArgumentsAndTwoStageCascade)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    IDirect3DTexture8* texture = s.SolidTexture(1, 1, {0xFF000000u | Rgb(kTex[0], kTex[1], kTex[2])});
    s.device->SetTexture(0, texture);
    s.device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF204080);
    D3DCOLOR diffuse = 0xFF000000u | Rgb(kDiff[0], kDiff[1], kDiff[2]);
    // Stage 0: texture * diffuse; stage 1: current + tfactor (no texture on stage 1).
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Stages after the first are disabled by default, so stage 1 takes part only once it has an
    // operation. Stage 0 keeps its default arguments, texture and current, and current means
    // diffuse on the first stage.
    s.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    s.device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    s.device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(s.ProcessedStages(), 2u);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, diffuse), 2);
    s.Present();
    if (!s.Log()) {
        const int tf[3] = {0x20, 0x40, 0x80};
        int out[3];
        // The product is not rounded before the sum. Red is 32.13 + 32 = 64, green 72.28 + 64 =
        // 136 and blue 16.06 + 128 = 144, giving 0x408890.
        for (int i = 0; i < 3; ++i)
            out[i] = Sat(kTex[i] * kDiff[i] / 255.0 + tf[i]);
        EXPECT_TRUE(NearColour(s.Pixel(32, 32), Rgb(out[0], out[1], out[2])));
    }
    // A stage reading TEXTURE without one ends the cascade: stage 1 is not processed.
    s.device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    EXPECT_EQ(s.ProcessedStages(), 1u);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, diffuse), 2);
    s.Present();
    if (!s.Log()) {
        // With stage 1 out of the cascade, the MODULATE result of stage 0 is the final colour.
        EXPECT_TRUE(NearColour(s.Pixel(32, 32), Expected(kOps[2], kTex, kDiff)));
    }
    s.device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_P(FixedFunction, TextureFactorOnAStageWithoutTexture)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    s.device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF336699);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    EXPECT_EQ(s.ProcessedStages(), 1u) << "a stage reading no texture works without one";
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The diffuse colour is white, so 0x336699 can only come from the texture factor.
    s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, 0xFFFFFFFF), 2);
    s.Present();
    if (!s.Log()) {
        EXPECT_TRUE(NearColour(s.Pixel(10, 50), 0x336699));
    }
}

struct BlendCase {
    DWORD src, dest;
};

// Gives the multiplier for one channel, with colours as r, g, b, alpha on 0..1. Colour factors
// depend on the channel, alpha factors are the same for all three. Values not listed yield 0, so
// the caller has to skip SRCALPHASAT and replace the two BOTH modes before calling.
double Factor(DWORD f, const double (&src)[4], const double (&dst)[4], int channel)
{
    double sa = src[3], da = dst[3];
    switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 1;
    case D3DBLEND_SRCCOLOR: return src[channel];
    case D3DBLEND_INVSRCCOLOR: return 1 - src[channel];
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 1 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 1 - da;
    case D3DBLEND_DESTCOLOR: return dst[channel];
    case D3DBLEND_INVDESTCOLOR: return 1 - dst[channel];
    default: return 0;
    }
}

TEST_P(FixedFunction, BlendFactorPairs)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    // Source colour 0x60 0xA0 0x20 with alpha 0x40 over 0x80 0x40 0xC0 (opaque target: dest alpha 1).
    const double src[4] = {0x60 / 255.0, 0xA0 / 255.0, 0x20 / 255.0, 0x40 / 255.0};
    const double dst[4] = {0x80 / 255.0, 0x40 / 255.0, 0xC0 / 255.0, 1.0};
    // Selecting the second argument for colour and alpha sends the vertex colour unchanged to the
    // blender, including the alpha of 0x40 that the alpha factors need.
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    int draws = 0;
    for (DWORD sf = D3DBLEND_ZERO; sf <= D3DBLEND_BOTHINVSRCALPHA; ++sf) {
        // Steps of 3 sample four destination factors: ZERO, INVSRCCOLOR, DESTALPHA and
        // INVDESTCOLOR. With twelve source factors left after the skip, that makes 48 draws.
        for (DWORD df = D3DBLEND_ZERO; df <= D3DBLEND_INVDESTCOLOR; df += 3) {
            if (sf == D3DBLEND_SRCALPHASAT)
                continue;
            s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            // The background is restored for each pair; otherwise a draw would blend over the
            // previous pair's result.
            s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8040C0, 1.0f, 0);
            s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            s.device->SetRenderState(D3DRS_SRCBLEND, sf);
            s.device->SetRenderState(D3DRS_DESTBLEND, df);
            s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 64, 64, 0x4060A020), 2);
            ++draws;
            s.Present();
            if (s.Log())
                continue;
            // The BOTH modes set both factors from the source value alone and override the
            // destination factor, so all four values of df must give the same colour.
            DWORD effSrc = sf, effDst = df;
            if (sf == D3DBLEND_BOTHSRCALPHA)
                effSrc = D3DBLEND_SRCALPHA, effDst = D3DBLEND_INVSRCALPHA;
            if (sf == D3DBLEND_BOTHINVSRCALPHA)
                effSrc = D3DBLEND_INVSRCALPHA, effDst = D3DBLEND_SRCALPHA;
            int out[3];
            // For BOTHSRCALPHA, source alpha is 64 / 255 = 0.251, so red is 96 * 0.251 + 128 *
            // 0.749 = 120. Green and blue come to 88 and 152, giving 0x785898.
            for (int c = 0; c < 3; ++c)
                out[c] = Sat(255.0 * (src[c] * Factor(effSrc, src, dst, c) + dst[c] * Factor(effDst, src, dst, c)));
            EXPECT_TRUE(NearColour(s.Pixel(32, 32), Rgb(out[0], out[1], out[2])))
                << "src " << sf << " dest " << df;
        }
    }
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), static_cast<size_t>(draws));
    }
}

// A cube map whose faces are each one colour, sampled along each axis.
TEST_P(FixedFunction, CubeMapFacesAlongEachAxis)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    // Indexed by D3DCUBEMAP_FACES: +X, -X, +Y, -Y, +Z, -Z. The directions below must keep the same
    // order.
    const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    IDirect3DCubeTexture8* cube = nullptr;
    ASSERT_EQ(s.device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    for (UINT f = 0; f < 6; ++f) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &faces[f], 4);
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
    }
    s.device->SetTexture(0, cube);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    struct CubeVertex {
        float x, y, z, rhw;
        float u, v, w;
    };
    // The size flag declares three floats for coordinate set 0 instead of the default two, so the
    // format matches the seven floats of CubeVertex.
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);
    // The component with the largest magnitude picks the face. The small other two keep the sample
    // away from the face edges.
    const float dirs[6][3] = {{1, 0.1f, 0.2f}, {-1, 0.1f, 0.2f}, {0.1f, 1, 0.2f},
                              {0.1f, -1, 0.2f}, {0.1f, 0.2f, 1}, {0.1f, 0.2f, -1}};
    for (UINT f = 0; f < 6; ++f) {
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        const float* d = dirs[f];
        // Pixel centres lie on whole coordinates in Direct3D 8, so -0.5 to 63.5 covers exactly 64
        // pixels. All four corners share one direction, which keeps the whole quad on one face.
        std::vector<CubeVertex> quad{{-0.5f, -0.5f, 0.5f, 1, d[0], d[1], d[2]}, {63.5f, -0.5f, 0.5f, 1, d[0], d[1], d[2]},
                                     {-0.5f, 63.5f, 0.5f, 1, d[0], d[1], d[2]}, {63.5f, 63.5f, 0.5f, 1, d[0], d[1], d[2]}};
        s.Draw(fvf, D3DPT_TRIANGLESTRIP, quad, 2);
        s.Present();
        if (!s.Log()) {
            EXPECT_TRUE(NearColour(s.Pixel(32, 32), faces[f] & 0xFFFFFF)) << "face " << f;
        }
    }
    s.device->SetTexture(0, nullptr);
    cube->Release();
}

// Runs every test above on both backends, and the lambda puts the backend's name into the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, FixedFunction, ::testing::Values(Backend::OpenGL, Backend::Recording),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Recording"; });
}
