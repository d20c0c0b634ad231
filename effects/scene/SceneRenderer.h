#pragma once
#include "effects/scene/GeometryBatch.h"
#include "foundation/Matrix4.h"
#include "foundation/Plane.h"
#include "foundation/Vector3.h"
#include "platform/win32/WinTypes.h"
#include "render/Camera.h"
#include "render/ColorValue.h"
#include "render/TextureTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AnimationManager;
class Material;
class Mesh;
class Particle;
struct MaterialStageOp;

constexpr int kDrawRecordCount = 256;
constexpr int kDrawOrderCapacity = 16384;
constexpr int kSceneBufferVertices = 8192;   // each dynamic vertex buffer
constexpr int kSceneBufferIndices = 49152;   // the dynamic index buffer
constexpr std::uint32_t kLitRecordColour = 0x80808080;

// One object part of the draw list.
struct DrawRecord {
    GeometryBatch* batch = nullptr;
    int part = 0;
    int vertexCount = 0;
    int faceCount = 0;
    Material* material = nullptr;
    std::uint32_t colour = kLitRecordColour;
};

// Which vertices of a record a batch writes: remap[i], or first + i without a remap.
struct VertexPick {
    const std::uint32_t* remap = nullptr;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool firstPiece = true; // the record's first vertices of this pass

    std::uint32_t At(std::uint32_t i) const { return remap ? remap[i] : first + i; }
};

// The renderer of the live preview: opens the device for a window, owns the
// camera, one point light and the ambient colour, and draws meshes through a
// draw list of lit object parts and its material passes.
class SceneRenderer {
public:
    // Never throws; without a device the ready flag stays false.
    explicit SceneRenderer(HWND window);
    virtual ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Every textured object of the mesh at level *lod, placed by one matrix
    // and culled against the view frustum.
    void DrawMesh(Mesh& mesh, const Matrix4& placement, const int* lod);
    // Every visible textured part of the instance's meshes with this frame's
    // deformed vertices, whole meshes culled, with the view's overlays.
    void DrawAnimatedObject(AnimationManager& instance, const int* lod);
    // The batch of draw record 1 while DrawAnimatedObject runs the overlays; null after.
    const GeometryBatch* GetAnimatedBatch() const;
    // World identity, the camera's view and projection, the frustum planes.
    void SetDrawTransforms();
    // True when all eight corners lie outside one plane (plane set 1: the
    // frustum without its left plane; any other: the second set).
    bool IsBoxCulled(const Vector3 corners[8], int planeSet) const;
    Camera* GetCamera() const { return camera.get(); }

    // Lights the draw list and runs its passes.
    void RenderDrawList();
    // Consecutive order entries from the position sharing the first one's
    // material (and record colour); 0 at or past the order count.
    int CountMaterialRun(int position) const;
    int CountMaterialColourRun(int position) const;
    // The records of that run that fit the current dynamic buffers; 0 when
    // the first one is larger than a whole buffer.
    int CountMaterialRunForBuffer(int position) const;
    int CountMaterialColourRunForBuffer(int position) const;
    void SaveDrawOrder();
    void RestoreDrawOrder();
    // Records of procedural materials, once per stage.
    void DrawProceduralShaders();
    // Environment reflections added onto the frame (LIGHT_REFLECTION off), or
    // drawn into the reflection target and added through a screen
    // projection, modulated by the lit colours (on).
    void DrawReflectionPass();
    void DrawLightReflectionPass();
    // Copies the coordinates and applies the stage's UV operations (types 12 to 17) in order.
    static void AnimateStageTexCoords(MaterialStageOp* ops, int opCount, float t, const MeshTexCoord* source,
                                      MeshTexCoord* destination, int vertexCount);
    // White, then the stage's colour operations (types 7 to 11) in order; packed into argb.
    static void AnimateStageDiffuse(MaterialStageOp* ops, int opCount, float t, ColorValue* destination,
                                    int vertexCount);
    void DrawFlatColourPass();
    void DrawTextureModulatePass();
    void DrawWireframePass();
    // Every visible particle back to front, as the quad of its draw method or as its beam.
    void DrawParticles();

    void CreateAttenuationVolume();
    void CreateFalloffTexture();
    void CreateNormalizationCubeMap();
    // The unit direction through the centre of texel (x, y) of a 64-texel cube face.
    static Vector3* GetCubeFaceDirection(Vector3* out, int face, int x, int y);

    std::int32_t falloffFlag = 0; // 1: the falloff texture stands in for the volume
    TextureHandle attenuationVolume = -1;
    TextureHandle falloffTexture = -1;
    TextureHandle normalizationCubeMap = -1;
    TextureHandle reflectionTarget = -1;
    int reflectionDepthSurface = -1;
    Plane frustumPlanes[6] = {};
    Plane secondPlanes[6] = {}; // nothing fills them
    int fontSlot = -1;

    std::vector<DrawRecord> records;
    std::vector<int> order;
    std::vector<int> backupOrder;
    int orderCount = 0;
    int backupCount = 0;

    bool deviceReady = false;
    std::unique_ptr<Camera> camera;
    std::vector<std::unique_ptr<GeometryBatch>> batchList; // the drawing call's batch

    // Scratch buffers of the object being drawn, grown to the largest object.
    std::vector<std::uint32_t> colourBuffer;
    std::vector<std::uint32_t> specularBuffer;
    std::vector<Vector3> positionBuffer;
    std::vector<Vector3> normalBuffer;

    // Read by the particle drawing only; nothing sets the flag.
    bool particleOverride = false;
    float particleOverrideScale = 0.0f;
    Plane particleOverridePlane = {};

    Vector3 lightPosition{0, 0, 0};
    ColorValue lightColour;
    float lightRange = 0.0f;
    ColorValue ambientColour;

private:
    // How a pass writes the vertices a batch picks from one record.
    using VertexWriter = void (SceneRenderer::*)(const DrawRecord&, const VertexPick&, std::uint8_t* out);
    // Sets a run's states from its first record; false when the pass skips the run.
    using RunSetUp = bool (SceneRenderer::*)(const DrawRecord& first);

    void CreateStreamBuffers();
    void GrowScratchBuffers(int vertexCount);
    void LightRecord(const DrawRecord& record, std::size_t first);
    int CountRunForBuffer(int position, int runLength) const;

    // Walks the order in runs of one material (and record colour), drawing
    // the runs that set-up accepts in buffer-sized batches.
    void WalkRuns(bool byColour, RunSetUp setUp, VertexWriter write);
    // Draws the next batch from the order position and moves past it.
    void DrawNextBatch(int& position, bool byColour, VertexWriter write);
    void DrawRecordInPieces(const DrawRecord& record, VertexWriter write);
    void DrawBasePass();
    void DrawSpecularPass();
    bool SetUpBaseMaterial(const DrawRecord& first);
    bool SetUpSpecularMaterial(const DrawRecord& first);
    bool SetUpFlatColourMaterial(const DrawRecord& first);
    bool SetUpTextureModulateMaterial(const DrawRecord& first);
    bool SetUpAnyMaterial(const DrawRecord& first);

    void WriteLitVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out);
    void WriteSpecularVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out);
    void WriteFlatColourVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out);
    void WriteTexturedVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out);

    // Stage s of the material: blends, texture operation and texture.
    void SetUpStage(Material& material, int stage);
    void WriteStageVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out);
    bool SetUpReflectionMaterial(const DrawRecord& first);
    bool SetUpLightReflectionMaterial(const DrawRecord& first);
    bool SetUpProjectedRun(const DrawRecord& first);
    void SetReflectionStages();
    void WriteReflectionVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out);
    void WriteProjectedVertices(const DrawRecord& record, const VertexPick& pick, std::uint8_t* out);

    void CollectParticles(const Matrix4& view);
    void DrawParticleQuad(const Particle& particle, const Vector3 corners[4]);
    bool FadeByOverridePlane(const Particle& particle, std::uint32_t& colour) const;

    // The particles of the pass being drawn, farthest first.
    std::vector<Particle*> particleOrder_;

    // The stage being drawn by the procedural pass, and its work buffers.
    MaterialStageOp* stageOps_ = nullptr;
    int stageOpCount_ = 0;
    bool stageTextured_ = false;
    std::uint32_t stageColour_ = 0;
    std::vector<MeshTexCoord> stageTexCoords_;

    // Work of the pieces of a record too large for one batch.
    std::vector<std::int32_t> pieceSlot_;
    std::vector<std::uint32_t> pieceVertices_;
    std::vector<std::uint16_t> pieceIndices_;
    std::uint32_t flatColour_ = 0;
};

// Begins a frame with the default clear; true when the device is ready (also after a reset).
bool BeginSceneFrame();
// Ends the scene and presents it.
void EndSceneFrame();
