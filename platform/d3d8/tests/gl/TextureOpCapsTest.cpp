/*
 * Checks the texture operations of stage 0, first by their capability bits and then by drawing.
 * Each table row pairs an operation with its bit and a formula, and Expected runs that formula on
 * three fixed colours to get the pixel to look for. The test binds the same colours as the stage's
 * arguments, so the constants, Inputs and the argument states must stay in step. Scenes with a
 * call log have their draws counted; the others have a pixel compared.
 */
#include "platform/d3d8/Surface.h"
#include "platform/d3d8/tests/gl/GLFixture.h"

#include <algorithm>
#include <array>

namespace {
using Channels = std::array<double, 4>; // r, g, b, a on 0..1

Channels Unpack(D3DCOLOR argb)
{
    // Alpha needs no mask, since shifting a 32-bit unsigned value by 24 leaves just the top byte:
    // kFactor's 0x60 becomes 96 / 255, about 0.376.
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
            (argb >> 24) / 255.0};
}

// One stage's inputs: arguments 0, 1 and 2 are the texture, the texture factor
// and the diffuse colour.
struct Inputs {
    Channels texture, factor, diffuse;
};

// No two channels of one colour are equal, nor is a channel the same in two colours, so mixing up
// arguments or channels changes a formula's inputs.
constexpr D3DCOLOR kTexture = 0x50A04060, kFactor = 0x603090C0, kDiffuse = 0x902070D0;
constexpr int kA = 3;

// The operations as the Direct3D documentation gives them, on channel c.
struct TextureOpCase {
    const char* name;
    DWORD op;
    DWORD cap;
    double (*formula)(const Inputs& in, int c);
    bool colourOnly; // the alpha operation is SELECTARG1 instead
};

double Lerp(double from, double to, double t)
{
    // A t of 1 gives `to`, so the blend rows pass argument 2 first and argument 1 second: an alpha
    // of 1 selects the texture factor.
    return from * (1 - t) + to * t;
}

double Dot3(const Inputs& in, int)
{
    double sum = 0;
    // Alpha stays out of the sum. Taking 0.5 off each side and multiplying by 4 at the end equals
    // (2a - 1)(2b - 1). With the test's colours the products are about 0.117, -0.004 and 0.080, so
    // the result is about 0.77, which is byte 197.
    for (int c = 0; c < 3; ++c)
        sum += (in.factor[c] - 0.5) * (in.diffuse[c] - 0.5);
    return 4 * sum;
}

// The test takes the expected caps mask, the draws and the draw count from these rows, so an
// operation the device gains or loses must be added or dropped here too.
const TextureOpCase kTextureOps[] = {
    {"DISABLE", D3DTOP_DISABLE, D3DTEXOPCAPS_DISABLE, [](const Inputs& in, int c) { return in.diffuse[c]; }, false},
    {"SELECTARG1", D3DTOP_SELECTARG1, D3DTEXOPCAPS_SELECTARG1, [](const Inputs& in, int c) { return in.factor[c]; },
     false},
    {"SELECTARG2", D3DTOP_SELECTARG2, D3DTEXOPCAPS_SELECTARG2, [](const Inputs& in, int c) { return in.diffuse[c]; },
     false},
    {"MODULATE", D3DTOP_MODULATE, D3DTEXOPCAPS_MODULATE,
     [](const Inputs& in, int c) { return in.factor[c] * in.diffuse[c]; }, false},
    {"MODULATE2X", D3DTOP_MODULATE2X, D3DTEXOPCAPS_MODULATE2X,
     [](const Inputs& in, int c) { return 2 * in.factor[c] * in.diffuse[c]; }, false},
    {"MODULATE4X", D3DTOP_MODULATE4X, D3DTEXOPCAPS_MODULATE4X,
     [](const Inputs& in, int c) { return 4 * in.factor[c] * in.diffuse[c]; }, false},
    {"ADD", D3DTOP_ADD, D3DTEXOPCAPS_ADD, [](const Inputs& in, int c) { return in.factor[c] + in.diffuse[c]; },
     false},
    {"ADDSIGNED", D3DTOP_ADDSIGNED, D3DTEXOPCAPS_ADDSIGNED,
     [](const Inputs& in, int c) { return in.factor[c] + in.diffuse[c] - 0.5; }, false},
    {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, D3DTEXOPCAPS_ADDSIGNED2X,
     [](const Inputs& in, int c) { return 2 * (in.factor[c] + in.diffuse[c] - 0.5); }, false},
    {"SUBTRACT", D3DTOP_SUBTRACT, D3DTEXOPCAPS_SUBTRACT,
     [](const Inputs& in, int c) { return in.factor[c] - in.diffuse[c]; }, false},
    {"ADDSMOOTH", D3DTOP_ADDSMOOTH, D3DTEXOPCAPS_ADDSMOOTH,
     [](const Inputs& in, int c) { return in.factor[c] + in.diffuse[c] - in.factor[c] * in.diffuse[c]; }, false},
    {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA, D3DTEXOPCAPS_BLENDDIFFUSEALPHA,
     [](const Inputs& in, int c) { return Lerp(in.diffuse[c], in.factor[c], in.diffuse[kA]); }, false},
    {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA, D3DTEXOPCAPS_BLENDTEXTUREALPHA,
     [](const Inputs& in, int c) { return Lerp(in.diffuse[c], in.factor[c], in.texture[kA]); }, false},
    {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, D3DTEXOPCAPS_BLENDFACTORALPHA,
     [](const Inputs& in, int c) { return Lerp(in.diffuse[c], in.factor[c], in.factor[kA]); }, false},
    {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM, D3DTEXOPCAPS_BLENDTEXTUREALPHAPM,
     [](const Inputs& in, int c) { return in.factor[c] + in.diffuse[c] * (1 - in.texture[kA]); }, false},
    // The current colour of stage 0 is the diffuse colour.
    {"BLENDCURRENTALPHA", D3DTOP_BLENDCURRENTALPHA, D3DTEXOPCAPS_BLENDCURRENTALPHA,
     [](const Inputs& in, int c) { return Lerp(in.diffuse[c], in.factor[c], in.diffuse[kA]); }, false},
    {"MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR,
     [](const Inputs& in, int c) { return in.factor[c] + in.factor[kA] * in.diffuse[c]; }, true},
    {"MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA,
     [](const Inputs& in, int c) { return in.factor[c] * in.diffuse[c] + in.factor[kA]; }, true},
    {"MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR,
     [](const Inputs& in, int c) { return (1 - in.factor[kA]) * in.diffuse[c] + in.factor[c]; }, true},
    {"MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA,
     [](const Inputs& in, int c) { return (1 - in.factor[c]) * in.diffuse[c] + in.factor[kA]; }, true},
    // The signed dot product goes into every channel, alpha too.
    {"DOTPRODUCT3", D3DTOP_DOTPRODUCT3, D3DTEXOPCAPS_DOTPRODUCT3, Dot3, true},
    {"MULTIPLYADD", D3DTOP_MULTIPLYADD, D3DTEXOPCAPS_MULTIPLYADD,
     [](const Inputs& in, int c) { return in.texture[c] + in.factor[c] * in.diffuse[c]; }, false},
    {"LERP", D3DTOP_LERP, D3DTEXOPCAPS_LERP,
     [](const Inputs& in, int c) { return Lerp(in.diffuse[c], in.factor[c], in.texture[c]); }, false},
};

D3DCOLOR Expected(const TextureOpCase& op)
{
    const Inputs in{Unpack(kTexture), Unpack(kFactor), Unpack(kDiffuse)};
    // Clamps before the cast, as a negative double has no defined conversion to an unsigned type;
    // adding 0.5 rounds to the nearest byte. In blue, SUBTRACT gives 192 - 208 = -16, which
    // becomes 0, and ADD gives 400, which becomes 255.
    auto byte = [](double v) { return static_cast<D3DCOLOR>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    double alpha = op.formula(in, kA);
    // These rows draw alpha with SELECTARG1, which yields the texture factor's 0x60. DOTPRODUCT3
    // keeps the formula's value because its colour operation replaces alpha as well.
    if (op.colourOnly && op.op != D3DTOP_DOTPRODUCT3)
        alpha = in.factor[kA];
    return byte(alpha) << 24 | byte(op.formula(in, 0)) << 16 | byte(op.formula(in, 1)) << 8 | byte(op.formula(in, 2));
}

class TextureOpCaps : public ::testing::TestWithParam<Backend> {};

// The caps announce exactly the operations of the table, and each of them
// draws its formula into an A8R8G8B8 target, colour and alpha.
TEST_P(TextureOpCaps, EveryAnnouncedOperationDraws)
{
    Scene s(GetParam());
    ASSERT_TRUE(s.Ready());
    D3DCAPS8 caps;
    ASSERT_EQ(s.device->GetDeviceCaps(&caps), D3D_OK);
    DWORD tested = 0;
    for (const TextureOpCase& c : kTextureOps)
        tested |= c.cap;
    // Equality works both ways: a bit without a row fails, and so does a row without its bit. A
    // failure here does not stop the drawing below.
    EXPECT_EQ(caps.TextureOpCaps, tested);

    IDirect3DSurface8* level = nullptr;
    IDirect3DTexture8* target = s.TargetTexture(4, 4, D3DFMT_A8R8G8B8, level);
    ASSERT_NE(level, nullptr);
    IDirect3DTexture8* texture = s.SolidTexture(1, 1, {kTexture});
    s.device->SetTexture(0, texture);
    s.device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLORARG0, D3DTSS_ALPHAARG0})
        s.device->SetTextureStageState(0, type, D3DTA_TEXTURE);
    for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1})
        s.device->SetTextureStageState(0, type, D3DTA_TFACTOR);
    for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2})
        s.device->SetTextureStageState(0, type, D3DTA_DIFFUSE);
    for (const TextureOpCase& c : kTextureOps) {
        if (!(caps.TextureOpCaps & c.cap))
            continue;
        s.device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        // This choice and the alpha in Expected must agree, or the colour-only rows compare
        // against the wrong alpha.
        s.device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.colourOnly ? D3DTOP_SELECTARG1 : c.op);
        // Clears to transparent black so that the previous row's pixel cannot pass for this one's
        // if the draw does nothing.
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        s.Draw(kRhwFvf, D3DPT_TRIANGLELIST, RhwQuad(0, 0, 4, 4, kDiffuse), 2);
        if (!s.Log()) {
            EXPECT_TRUE(NearArgb(s.ReadPixels(level)[5], Expected(c), 3)) << c.name;
        }
    }
    // One draw for each row: a row skipped for its missing bit would leave the count short.
    if (CallLog* log = s.Log()) {
        EXPECT_EQ(log->Count("DrawPrimitive"), std::size(kTextureOps));
    }
    s.device->SetTexture(0, nullptr);
    texture->Release();
    target->Release();
}

INSTANTIATE_TEST_SUITE_P(Backends, TextureOpCaps, ::testing::Values(Backend::OpenGL, Backend::Recording),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Recording"; });
}
