/*
 * Adds environment reflections to the frame in one of two ways, chosen by the material's light
 * reflection setting. DrawReflectionPass blends the first kind straight onto the frame.
 * DrawLightReflectionPass draws the second kind into a texture, then draws the same geometry again
 * to add that texture multiplied by the vertex colours. WalkRuns drives both: a set-up method
 * accepts or skips each run and binds its maps, and a writer fills the vertices. Both passes end
 * by setting stage 0 back to the coordinates stored in the vertices.
 */
#include "effects/scene/SceneRenderer.h"
#include "render/Material.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceState.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"
#include "render/RenderDeviceTargets.h"
#include "render/RenderDeviceTransforms.h"
#include "render/RenderDeviceViewport.h"

#include <cstring>

namespace {

constexpr DWORD kReflectionFormat = D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0); // 0x10202
constexpr DWORD kProjectedFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0); // 0x10142
constexpr int kTargetSide = 512;

// Must match kReflectionFormat byte for byte: the position, a first coordinate set of three floats
// for the cube map, and a second set of the default two for the gloss map.
struct ReflectionVertex {
    Vector3 position;
    Vector3 reflection;
    MeshTexCoord uv;
};

struct ProjectedVertex {
    Vector3 position;
    std::uint32_t colour;
    Vector3 generated; // the coordinates come from the camera-space position
};

// 0x00vvvvvv from the intensity, v held within 0..255.
DWORD TextureFactor(float intensity)
{
    // An intensity of 0.5 gives 127.5, cut to 127, so the factor is 0x007F7F7F. Negative values
    // and NaN fail both comparisons and give 0.
    const float scaled = intensity * 255;
    const DWORD v = scaled >= 255.0f ? 255 : scaled > 0.0f ? static_cast<DWORD>(scaled) : 0;
    return v << 16 | v << 8 | v;
}

// Maps clip coordinates to the screen's 0..1, v downwards, once divided by w.
Matrix4 ProjectionBias()
{
    // With row vectors this yields x' = 0.5x + 0.5w, y' = -0.5y + 0.5w and z' = w. After the
    // division x = -w lands on 0, x = w on 1 and y = w on 0. The third component carries w because
    // the stage passes on three components and the last one is the divisor.
    return Matrix4(0.5f, 0, 0, 0, //
                   0, -0.5f, 0, 0, //
                   0, 0, 0, 0,     //
                   0.5f, 0.5f, 1, 1);
}

void BindReflectionMaps(const Material& m)
{
    rdSetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor(m.GetReflectionIntensity()));
    rdSetTexture(m.GetReflectionTexture(), 0);
    rdSetTexture(m.GetGlossTexture(), 1);
}

} // namespace

// The cube map by the reflection vector, times the gloss map, times the intensity.
void SceneRenderer::SetReflectionStages()
{
    rdSetVertexFormat(kReflectionFormat, 1536);
    rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetColorOp(D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_CURRENT, 2);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TFACTOR, D3DTA_CURRENT, 3);
}

void SceneRenderer::DrawReflectionPass()
{
    SetReflectionStages();
    // ONE and ONE add the reflection to the colours already in the frame, so the surfaces
    // themselves have to be drawn before.
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rdSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rdSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // The cube map is clamped, while the gloss map wraps because it uses the mesh's own
    // coordinates, which may tile.
    rdSetTextureAddressUVW(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 0);
    rdSetTextureAddressUV(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 1);
    rdSetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    rdSetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    WalkRuns(false, &SceneRenderer::SetUpReflectionMaterial, &SceneRenderer::WriteReflectionVertices);
    rdSetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
}

void SceneRenderer::DrawLightReflectionPass()
{
    Matrix4 biased;
    // The stage's input is the camera-space position, so the matrix holds the projection and the
    // bias but no view.
    Matrix4Multiply(*rdGetTransform(kTransformProjection), ProjectionBias(), biased);
    rdSetTransform(kTransformTexture0, biased);

    // Into the target, cleared first; without it the half is left out.
    if (rdSetRenderTargetTexture(reflectionTarget, reflectionDepthSurface, 0)) {
        rdSetViewport(0, 0, kTargetSide, kTargetSide);
        // Texels no reflection covers stay black and add nothing when the target is blended onto
        // the frame.
        rdClear(0, 1.0f, 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, nullptr);
        SetReflectionStages();
        // Inside the target a reflection replaces what is there; the adding happens once, in the
        // second half.
        rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
        rdSetTextureAddressUVW(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 0);
        rdSetTextureAddressUV(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 1);
        rdSetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        rdSetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        WalkRuns(false, &SceneRenderer::SetUpLightReflectionMaterial, &SceneRenderer::WriteReflectionVertices);
        // The target has to be released before it is bound as a texture below, since Direct3D does
        // not allow a texture to be read while it is being rendered to.
        rdRestoreRenderTarget(false);
        rdSetViewport(-1, 0, 0, 0);
    }

    // Onto the frame: the target at each pixel's screen position times the lit colour.
    rdSetVertexFormat(kProjectedFormat, 1536);
    rdSetColorOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 2);
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rdSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rdSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    rdSetTextureAddressUVW(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 0);
    rdSetTexture(reflectionTarget, 0);
    // The device generates the coordinates from the camera-space position, so the zeros
    // WriteProjectedVertices stores are not used.
    rdSetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    rdSetTextureTransformFlags(D3DTTFF_COUNT3, true, 0);
    rdSetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // Runs are split by record colour here as well, because SetUpProjectedRun tests the colour of
    // the first record and its answer must hold for the whole run. The other two walks depend on
    // the material alone.
    WalkRuns(true, &SceneRenderer::SetUpProjectedRun, &SceneRenderer::WriteProjectedVertices);
    // Without these two resets, later draws would go on using generated, projected coordinates on
    // stage 0.
    rdSetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    rdSetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

bool SceneRenderer::SetUpReflectionMaterial(const DrawRecord& first)
{
    const Material& m = *first.material;
    // This test and the one in SetUpLightReflectionMaterial differ only in the light reflection
    // setting, so a material with a nonzero intensity is drawn by exactly one of them.
    if (m.GetReflectionIntensity() == 0.0f || m.GetLightReflection())
        return false;
    BindReflectionMaps(m);
    return true;
}

bool SceneRenderer::SetUpLightReflectionMaterial(const DrawRecord& first)
{
    const Material& m = *first.material;
    if (m.GetReflectionIntensity() == 0.0f || !m.GetLightReflection())
        return false;
    BindReflectionMaps(m);
    return true;
}

bool SceneRenderer::SetUpProjectedRun(const DrawRecord& first)
{
    const Material& m = *first.material;
    // No maps are bound here: the reflection target, set once before the walk, serves every run.
    return first.colour == kLitRecordColour && m.GetLightReflection() && m.GetReflectionIntensity() != 0.0f;
}

// R = 2 (N . E) N - E with E from the vertex to the camera.
void SceneRenderer::WriteReflectionVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out)
{
    const GeometryBatch& b = *record.batch;
    const Vector3* p = b.positions[record.part];
    const Vector3* n = b.normals[record.part];
    const MeshTexCoord* t = b.texCoords[record.part];
    // The camera position and the vertices must share one space; SetDrawTransforms sets an
    // identity world matrix, so the batch positions are already world positions.
    const Vector3 eye = camera->position;
    for (std::uint32_t i = 0; i < pick.count; ++i) {
        const std::uint32_t v = pick.At(i);
        const Vector3 e = eye - p[v];
        // For n = (0, 0, 1) and e = (3, 0, 4) the dot product is 4 and r is (-3, 0, 4). The normal
        // must have unit length, but e need not, since a cube map lookup uses only the direction.
        const Vector3 r = 2.0f * Vec3Dot(n[v], e) * n[v] - e;
        const ReflectionVertex vertex{p[v], r, t[v]};
        std::memcpy(out + sizeof vertex * i, &vertex, sizeof vertex);
    }
}

void SceneRenderer::WriteProjectedVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out)
{
    const GeometryBatch& b = *record.batch;
    const Vector3* p = b.positions[record.part];
    const std::uint32_t* c = b.colours[record.part];
    for (std::uint32_t i = 0; i < pick.count; ++i) {
        const std::uint32_t v = pick.At(i);
        const ProjectedVertex vertex{p[v], c[v], {0, 0, 0}};
        std::memcpy(out + sizeof vertex * i, &vertex, sizeof vertex);
    }
}
