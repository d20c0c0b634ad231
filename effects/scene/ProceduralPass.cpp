/*
 * Draws the records whose material is procedural, going over each run of equal material and colour
 * once per material stage. SetUpStage turns a stage's operations into device states and leaves the
 * operation list and the textured flag in members. WriteStageVertices, called back through
 * DrawNextBatch, reads those members, so a stage's set-up has to come before its draws. The
 * animated coordinates and the stage colour are worked out once per record and kept in members for
 * the record's later pieces.
 */
#include "effects/PlaybackClock.h"
#include "effects/scene/SceneRenderer.h"
#include "effects/scene/StageAnimation.h"
#include "render/Material.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"

#include <cmath>
#include <cstring>

namespace {

constexpr DWORD kStageFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr std::int32_t kInverseSubtract = 27; // vertex colour minus texture
constexpr float kStageTimeCycle = 36600.0f;

// Copied raw into the vertex stream, so the members must keep the order kStageFormat prescribes:
// position, diffuse colour, one pair of texture coordinates.
struct StageVertex {
    Vector3 position;
    std::uint32_t colour;
    MeshTexCoord uv;
};

std::int32_t StageValue(const Material& m, int stage, std::uint32_t type, std::int32_t fallback)
{
    const MaterialStageOp* op = m.FindStageOp(stage, type);
    return op ? op->Int(1) : fallback;
}

// The frame of an AnimTexture after the change due now (the first draw
// starts it); 0 when it has no frames.
std::uint32_t AdvanceAnimFrame(MaterialStageOp& op)
{
    if (op.frameCount == 0)
        return 0;
    const float now = GetGlobalClock().Now();
    // Word 16 is 0 until the first draw, which short-circuits the test before the unset time in
    // word 15 is read. Both words live in the operation itself, so the animation state belongs to
    // the material and not to a record.
    if (op.Word(16) == 0 || IsStageChangeDue(op.Float(15), op.Float(1), now)) {
        op.SetFloat(15, now + op.Float(1));
        std::uint32_t frame = op.Word(16) + 1;
        // Frames count from 1: with three frames word 16 goes 1, 2, 3, 1. The limit of 13 comes
        // from the layout: frame n has its texture in word n + 1, so frame 14 would read word 15,
        // the time of the next change.
        if (frame > op.frameCount || frame >= 14)
            frame = 1;
        op.SetWord(16, frame);
    }
    return op.Word(16);
}

} // namespace

void SceneRenderer::DrawProceduralShaders()
{
    rdSetVertexFormat(kStageFormat, 1536);
    rdSetTextureAddressUV(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0);
    int position = 0;
    while (position < orderCount) {
        const int run = CountMaterialColourRun(position);
        Material& material = *records[order[position]].material;
        if (material.proceduralShader)
            for (int stage = 0; stage < material.GetStageCount(); ++stage) {
                SetUpStage(material, stage);
                // DrawNextBatch moves p past the records it drew, so the loop has no step of its
                // own; position stays put so that the next stage starts at the same record.
                for (int p = position; p < position + run;)
                    DrawNextBatch(p, true, &SceneRenderer::WriteStageVertices);
            }
        position += run;
    }
}

void SceneRenderer::SetUpStage(Material& material, int stage)
{
    // A stage that names no blends gets ONE and ZERO and so replaces what is in the frame.
    const std::int32_t op = StageValue(material, stage, kOpTextureBlend, D3DTOP_MODULATE);
    const std::int32_t source = StageValue(material, stage, kOpSrcBlend, D3DBLEND_ONE);
    const std::int32_t destination = StageValue(material, stage, kOpDestBlend, D3DBLEND_ZERO);
    // 27 is no Direct3D operation. D3DTOP_SUBTRACT takes argument 2 from argument 1, so the
    // swapped arguments give colour minus texture, where the other branch would give texture minus
    // colour.
    if (op == kInverseSubtract) {
        rdSetColorOp(D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0);
        rdSetAlphaOp(D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, 0);
    } else {
        rdSetColorOp(op, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
        rdSetAlphaOp(op, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
    }
    rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
    rdSetBlendMode(source, destination);

    stageOps_ = material.GetStageOps(stage);
    stageOpCount_ = material.GetStageOpCount(stage);
    stageTextured_ = true;
    // A selected texture wins over an animated one, whose frame then does not advance.
    if (const MaterialStageOp* select = material.FindStageOp(stage, kOpSelectTexture)) {
        rdSetTexture(select->Int(1), 0);
        return;
    }
    if (MaterialStageOp* anim = material.FindStageOp(stage, kOpAnimTexture)) {
        if (const std::uint32_t frame = AdvanceAnimFrame(*anim)) {
            rdSetTexture(anim->Int(static_cast<int>(frame) + 1), 0);
            return;
        }
    }
    // No texture: the vertex colour alone.
    stageTextured_ = false;
    rdSetColorOp(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
}

void SceneRenderer::WriteStageVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out)
{
    const GeometryBatch& b = *record.batch;
    const Vector3* p = b.positions[record.part];
    const auto put = [out](std::uint32_t i, const StageVertex& vertex) {
        std::memcpy(out + sizeof(StageVertex) * i, &vertex, sizeof(StageVertex));
    };
    if (!stageTextured_) {
        const bool lit = record.colour == kLitRecordColour;
        const std::uint32_t* colours = b.colours[record.part];
        const MeshTexCoord* second = b.secondTexCoords[record.part];
        for (std::uint32_t i = 0; i < pick.count; ++i) {
            const std::uint32_t v = pick.At(i);
            put(i, lit ? StageVertex{p[v], colours[v], {0, 0}} : StageVertex{p[v], 0xFFFFFFFF, second[v]});
        }
        return;
    }
    // The first piece fills the coordinates for the whole record, indexed by the record's own
    // vertex numbers, so later pieces with other picks can look theirs up. It must therefore be
    // written before the record's other pieces.
    if (pick.firstPiece) {
        const auto n = static_cast<std::size_t>(record.vertexCount);
        if (stageTexCoords_.size() < n)
            stageTexCoords_.resize(n);
        // Time wraps at the cycle, so 36610 becomes 10.
        const float t = std::fmod(GetGlobalClock().Now(), kStageTimeCycle);
        AnimateStageTexCoords(stageOps_, stageOpCount_, t, b.texCoords[record.part], stageTexCoords_.data(),
                              record.vertexCount);
        // The stage colour is the same for every vertex.
        ColorValue colour;
        AnimateStageDiffuse(stageOps_, stageOpCount_, t, &colour, 1);
        stageColour_ = colour.argb;
    }
    for (std::uint32_t i = 0; i < pick.count; ++i) {
        const std::uint32_t v = pick.At(i);
        put(i, StageVertex{p[v], stageColour_, stageTexCoords_[v]});
    }
}
