/*
 * Draws the ordered records in separate passes over the same geometry. Each pass sets its stages
 * and blending, then hands WalkRuns a set-up method and a vertex writer. WalkRuns calls the set-up
 * when a new material run starts, and the set-up either binds what the run needs or turns the run
 * away. The writer then packs the picked vertices in the layout the pass selected. flatColour_
 * carries a colour from set-up to writer, so it must be set before the run is drawn.
 */
#include "effects/scene/SceneRenderer.h"

#include "render/Material.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"

#include <cstring>

namespace {

// Each format goes with one vertex struct below. Field order must follow the Direct3D order of
// position, diffuse colour, texture coordinates, or the device reads the wrong bytes.
constexpr DWORD kColourFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kTexturedFormat = D3DFVF_XYZ | D3DFVF_TEX1;
constexpr DWORD kColourTexturedFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int kPassIndices = 1536;

struct ColourVertex {
    Vector3 position;
    std::uint32_t colour;
};

struct TexturedVertex {
    Vector3 position;
    MeshTexCoord uv;
};

struct ColourTexturedVertex {
    Vector3 position;
    std::uint32_t colour;
    MeshTexCoord uv;
};

// i counts vertices, not bytes. The copy goes through memcpy because out is a plain byte pointer.
template <class Vertex> void Put(std::uint8_t* out, std::uint32_t i, const Vertex& vertex)
{
    std::memcpy(out + sizeof(Vertex) * i, &vertex, sizeof(Vertex));
}

// The picked vertices' positions and texture coordinates with the given colours.
void WriteColourTexturedVertices(const DrawRecord& record, const std::uint32_t* colours, const VertexPick& pick,
                                 std::uint8_t* out)
{
    const GeometryBatch& b = *record.batch;
    const Vector3* p = b.positions[record.part];
    const MeshTexCoord* t = b.texCoords[record.part];
    for (std::uint32_t i = 0; i < pick.count; ++i) {
        // The pick maps output slot i to a vertex of the part, so the output is packed even when
        // the chosen vertices are scattered.
        const std::uint32_t v = pick.At(i);
        Put(out, i, ColourTexturedVertex{p[v], colours[v], t[v]});
    }
}

// Both branches set the same states, so a run inherits nothing from the one before it. When
// blended, opacity comes from the texture alone: alpha 0.25 gives a quarter new colour and three
// quarters old.
void SetOpaqueOrAlphaBlended(bool alphaBlended)
{
    if (alphaBlended) {
        rdSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        rdSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        rdSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        rdSetAlphaOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, 0);
    } else {
        rdSetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        rdSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        rdSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 0);
    }
}

// Stage 0 textured and modulated by the vertex colour, stage 1 off, no alpha.
void SetModulateStages()
{
    rdSetVertexFormat(kColourTexturedFormat, kPassIndices);
    rdSetColorOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 0);
}

// The vertex colour alone.
void SetColourStages()
{
    rdSetVertexFormat(kColourFormat, kPassIndices);
    // Selecting the second argument takes the diffuse colour, so the bound texture has no
    // influence.
    rdSetColorOp(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
}

// Gives black when GetLightIllumination is set.
std::uint32_t PackSelfIllumination(const Material& m)
{
    if (m.GetLightIllumination())
        return 0;
    ColorValue c;
    m.GetSelfIllumination(&c);
    // Values above 1 are held at 1, so that they cannot spill into the next channel: (1, 0.5, 2)
    // packs to 0xFF7FFF. The top byte stays zero.
    const auto channel = [](float value) { return static_cast<std::uint32_t>(static_cast<int>((value > 1.0f ? 1.0f : value) * 255)); };
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

} // namespace

// With byColour a run also ends where the record colour changes; otherwise only the material
// counts. The passes below all use material runs.
void SceneRenderer::WalkRuns(bool byColour, RunSetUp setUp, VertexWriter write)
{
    const Material* current = nullptr;
    std::uint32_t currentColour = 0xFFFFFFFE;
    int position = 0;
    while (position < orderCount) {
        const DrawRecord& r = records[order[position]];
        if (r.material != current || (byColour && r.colour != currentColour)) {
            current = r.material;
            currentColour = r.colour;
            if (!(this->*setUp)(r)) {
                // Steps over the whole rejected run at once, so its set-up is not asked again for
                // each record.
                position += byColour ? CountMaterialColourRun(position) : CountMaterialRun(position);
                continue;
            }
        }
        // DrawNextBatch has to move position forward, as nothing else does so on this path and the
        // loop would not end.
        DrawNextBatch(position, byColour, write);
    }
}

// Turns away materials with a procedural shader. Blending is chosen here, per run, and replaces
// the opaque mode DrawBasePass starts with.
bool SceneRenderer::SetUpBaseMaterial(const DrawRecord& first)
{
    const Material& m = *first.material;
    if (m.proceduralShader)
        return false;
    SetOpaqueOrAlphaBlended(m.IsAlphaBlended());
    rdSetTexture(m.GetDiffuseTexture(), 0);
    return true;
}

// A specular intensity of exactly zero skips the run. Otherwise the gloss texture scales the
// specular vertex colours.
bool SceneRenderer::SetUpSpecularMaterial(const DrawRecord& first)
{
    const Material& m = *first.material;
    if (m.GetSpecularIntensity() == 0.0f)
        return false;
    rdSetTexture(m.GetGlossTexture(), 0);
    return true;
}

// Accepts every material, so a run whose packed colour is black is still drawn and covers what
// lies behind it.
bool SceneRenderer::SetUpFlatColourMaterial(const DrawRecord& first)
{
    flatColour_ = PackSelfIllumination(*first.material);
    return true;
}

bool SceneRenderer::SetUpTextureModulateMaterial(const DrawRecord& first)
{
    const Material& m = *first.material;
    // Reflection excludes a material only when its intensity is not zero and GetLightReflection is
    // also set.
    if (m.proceduralShader || (m.GetReflectionIntensity() != 0.0f && m.GetLightReflection()))
        return false;
    rdSetTexture(m.GetDiffuseTexture(), 0);
    return true;
}

bool SceneRenderer::SetUpAnyMaterial(const DrawRecord&)
{
    return true;
}

void SceneRenderer::DrawBasePass()
{
    SetModulateStages();
    rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
    rdSetTextureAddressUV(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0);
    WalkRuns(false, &SceneRenderer::SetUpBaseMaterial, &SceneRenderer::WriteLitVertices);
}

void SceneRenderer::DrawSpecularPass()
{
    SetModulateStages();
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // One plus one adds the result to the target, so this pass brightens what is already drawn.
    rdSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rdSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    rdSetTextureAddressUV(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0);
    WalkRuns(false, &SceneRenderer::SetUpSpecularMaterial, &SceneRenderer::WriteSpecularVertices);
}

void SceneRenderer::DrawFlatColourPass()
{
    SetColourStages();
    rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
    WalkRuns(false, &SceneRenderer::SetUpFlatColourMaterial, &SceneRenderer::WriteFlatColourVertices);
}

void SceneRenderer::DrawTextureModulatePass()
{
    rdSetVertexFormat(kTexturedFormat, kPassIndices);
    // Takes the texture colour alone, since these vertices carry no diffuse colour.
    rdSetColorOp(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 0);
    rdSetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Multiplies the target by the texture: a target of 0.8 under a texel of 0.5 becomes 0.4. The
    // pass therefore needs an image already in the target.
    rdSetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    rdSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rdSetTextureAddressUV(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0);
    WalkRuns(false, &SceneRenderer::SetUpTextureModulateMaterial, &SceneRenderer::WriteTexturedVertices);
}

void SceneRenderer::DrawWireframePass()
{
    SetColourStages();
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
    rdSetFillMode(D3DFILL_WIREFRAME);
    // Set once for the whole pass, which works because SetUpAnyMaterial leaves it alone.
    flatColour_ = 0xFFFFFFFF;
    WalkRuns(false, &SceneRenderer::SetUpAnyMaterial, &SceneRenderer::WriteFlatColourVertices);
    // Put back to solid, or later drawing would come out as lines too.
    rdSetFillMode(D3DFILL_SOLID);
}

// The part's colours array must be set and reach the highest picked vertex, as it is read
// unchecked.
void SceneRenderer::WriteLitVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out)
{
    WriteColourTexturedVertices(record, record.batch->colours[record.part], pick, out);
}

void SceneRenderer::WriteSpecularVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out)
{
    WriteColourTexturedVertices(record, record.batch->specularColours[record.part], pick, out);
}

void SceneRenderer::WriteFlatColourVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out)
{
    const Vector3* p = record.batch->positions[record.part];
    for (std::uint32_t i = 0; i < pick.count; ++i)
        Put(out, i, ColourVertex{p[pick.At(i)], flatColour_});
}

void SceneRenderer::WriteTexturedVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out)
{
    const GeometryBatch& b = *record.batch;
    const Vector3* p = b.positions[record.part];
    const MeshTexCoord* t = b.texCoords[record.part];
    for (std::uint32_t i = 0; i < pick.count; ++i) {
        const std::uint32_t v = pick.At(i);
        Put(out, i, TexturedVertex{p[v], t[v]});
    }
}
