/*
 * Runs whole preview frames through RenderFrame and checks what reaches the device and how far the
 * particles move on. A frame passes its guards, clears, draws the background picture, the mesh,
 * the overlays and the particles as far as they are switched on, and presents. Time comes from the
 * test clock, which FrameAt sets before each redraw, so the interval between two frames decides
 * how many particles are born. Tests that need a mesh write a small one to disk and load it
 * through MeshCache.
 */
#include "editor/view3d/tests/ViewFixture.h"

#include "editor/view3d/ViewCalls.h"
#include "effects/PlaybackClock.h"
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/DeformedVertexCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/PEmitter.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleSystems.h"
#include "effects/scene/ObjectOverlay.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/RenderDeviceFrame.h"
#include "testing/AniFixture.h"
#include "testing/MeshFixture.h"
#include "testing/TgaFixture.h"

#include <gtest/gtest.h>

namespace {

Material g_squareMaterial;
// Answers every texture name with the same material, so the square loads without a texture file.
Material* SquareMaterial(const char*)
{
    return &g_squareMaterial;
}

class PreviewFrameTest : public ViewTest {
protected:
    void SetUp() override
    {
        SetMaterialForTextureHook(SquareMaterial);
        Open();
        rdEndFrame(); // the view begins its own frames
        GetGlobalClock().Reset(0.0f);
        g_editorCore.meshReady = 1;
    }
    void TearDown() override
    {
        // Particle systems go before the cached meshes, and the material hook is taken out last so
        // that it does not carry over into other tests.
        DestroyAllParticleSystems();
        MeshCache::ReleaseAll();
        SetMaterialForTextureHook(nullptr);
    }

    // A textured unit square at the origin, facing the camera.
    Mesh* LoadSquare()
    {
        FixtureMeshObject square = MakeRigidObject("square", 4);
        square.positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        square.normals.assign(4, {0, 0, -1});
        square.faces = {{{0, 1, 2}}, {{0, 2, 3}}};
        Matrix4Identity(square.matrix);
        FixtureMesh fixture;
        fixture.objects = {square};
        fixture.nodeNames = {"square"};
        WriteMeshFixture("square.msh", fixture);
        // MeshCache keeps the mesh until TearDown releases it, so callers must not delete the
        // pointer they get.
        g_editorCore.mesh = MeshCache::FindOrLoad("square.msh", kMeshLoadMaterials, 1);
        return g_editorCore.mesh;
    }

    // An emitter of 2 particles a second that lives long, started at time 0.
    std::int32_t StartEmitter(std::int32_t type = kGenericEmitter)
    {
        params_.frequency = 2.0f;
        params_.forward = {0, 1, 0};
        params_.right = {1, 0, 0};
        params_.up = {0, 0, 1};
        // Long enough that no particle dies during a test, so the live count is the number born.
        params_.particleLife = 100.0f;
        params_.type = type;
        const std::int32_t id = CreateEmitter(0.0f, params_, &record_, 0, &key_, 1, nullptr, 0, nullptr);
        SetEmitterPosition(id, {0, 0, 0});
        return id;
    }

    void FrameAt(std::uint64_t milliseconds)
    {
        // Times are absolute, not steps: FrameAt(0) and then FrameAt(1000) are one second apart,
        // and repeating a time redraws without advancing. The log and draws are cleared first, so
        // counts cover this frame alone.
        clock.SetMilliseconds(5000 + milliseconds);
        Log().Clear();
        draws.clear();
        view->RenderFrame();
    }

    EmitterParams params_;
    PropertyRecord record_{};
    PropertyKey key_{};
};

TEST_F(PreviewFrameTest, TheGuardsDrawAndAdvanceNothing)
{
    struct Case {
        const char* what;
        std::uint32_t meshReady;
        std::uint8_t visible;
        bool deviceReady;
    };
    const Case cases[] = {
        {"scene not ready", 0, 1, true},
        {"preview hidden", 1, 0, true},
        {"device not ready", 1, 1, false},
    };
    StartEmitter();
    for (const Case& c : cases) {
        g_editorCore.meshReady = c.meshReady;
        view->previewVisible = c.visible;
        view->renderer->deviceReady = c.deviceReady;
        FrameAt(1000);
        FrameAt(3000);
        // The log holds just the second frame, but the live count covers both. The two seconds
        // between them would have given birth to about four particles had the emitter advanced.
        EXPECT_EQ(Log().Count("BeginScene"), 0u) << c.what;
        EXPECT_EQ(LiveParticleCount(), 0) << c.what;
    }
    view->renderer->deviceReady = true;
}

TEST_F(PreviewFrameTest, WithoutAMeshTheFrameClearsPresentsAndAdvances)
{
    StartEmitter();
    FrameAt(0);
    EXPECT_EQ(Log().Count("Clear"), 1u);
    EXPECT_EQ(Log().Count("Present"), 1u);
    EXPECT_TRUE(draws.empty());
    FrameAt(1000);
    const int afterOne = LiveParticleCount();
    EXPECT_GT(afterOne, 0);
    // two redraws one second apart advance the particles by one second
    FrameAt(2000);
    // Two particles a second for one second. The test compares with the earlier count because the
    // first interval may also include a particle born at the start.
    EXPECT_EQ(LiveParticleCount(), afterOne + 2);
}

TEST_F(PreviewFrameTest, ALostDeviceDrawsAndPresentsNothingButStillAdvances)
{
    LoadSquare();
    StartEmitter();
    FrameAt(0);
    // From here the device reports itself lost. Drawing stops, but the particle clock has to keep
    // running.
    backend.SetCooperativeLevel(D3DERR_DEVICELOST);
    FrameAt(1000);
    EXPECT_EQ(Log().Count("Present"), 0u);
    EXPECT_EQ(Log().Count("DrawIndexedPrimitive"), 0u);
    EXPECT_GT(LiveParticleCount(), 0);
    backend.SetCooperativeLevel(D3D_OK);
}

TEST_F(PreviewFrameTest, TheStaticSceneIsDrawnWithItsOverlaysAndPlacesEmitters)
{
    LoadSquare();
    TestObject& o = AddObject(1);
    o.projections[0].flags = kProjectionSelected;
    PublishObjects();
    const std::int32_t id = StartEmitter(kBoundParticleEmitter);
    EmitterRecord& e = AddEmitter({1, 2, 3}, {-1, 0, 0});
    e.emitterId = id;
    e.params.type = kBoundParticleEmitter;
    PublishAttachments();
    view->target = {1, 0, 0};
    view->wireframeOn = 1;
    view->colourMode = kColourModeProjections;
    // Without the background, draws[0] is the wireframe and draws[1] the colour overlay. The mesh
    // itself is counted in the log as an indexed draw.
    view->backgroundPictureOn = 0;
    FrameAt(0);
    EXPECT_EQ(Log().Count("DrawIndexedPrimitive"), 1u) << "the mesh";
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].fillMode, static_cast<DWORD>(D3DFILL_WIREFRAME));
    EXPECT_EQ(draws[1].vertices.at(0).colour, 0x80FF0000u);
    EXPECT_TRUE(Vec3NearlyEqual(draws[1].vertices[0].position, {-1, 0, 0})) << "moved by minus the target";
    const PEmitter* emitter = FindEmitter(id);
    ASSERT_NE(emitter, nullptr);
    // The attachment at (1, 2, 3) less the target (1, 0, 0) gives (0, 2, 3). Adding 50 times the
    // direction (0, 1, 0) gives the target point (0, 52, 3).
    EXPECT_TRUE(Vec3NearlyEqual(emitter->position, {0, 2, 3}));
    EXPECT_TRUE(Vec3NearlyEqual(emitter->targetPoint, {0, 52, 3})) << "p + 50 d";
    EXPECT_EQ(Log().Count("Present"), 1u);
}

TEST_F(PreviewFrameTest, AutomaticLevelChoiceOfLevelThreeLeavesTheButtonsAlone)
{
    LoadSquare();
    view->levelOfDetail = 0;
    view->cameraOffset = {0, 0, -100000};
    view->PlaceCamera();
    FrameAt(0);
    // the square is far away: the mesh's own choice, with hysteresis
    const int chosen = g_editorCore.mesh->SelectLod(view->renderer->GetCamera()->position, {0, 0, 0}, 0,
                                                    3.14159265f / 3);
    EXPECT_EQ(view->levelOfDetail, chosen);
    view->autoLevelOfDetail = 0;
    view->levelOfDetail = 2;
    FrameAt(40);
    EXPECT_EQ(view->levelOfDetail, 2) << "manual level kept";
}

TEST_F(PreviewFrameTest, TheBackgroundPictureCoversTheBackBufferAtHalfDepth)
{
    LoadSquare();
    TgaFixture picture;
    picture.width = picture.height = 2;
    // Three bytes for each of the four pixels. The view is given the name without its extension.
    picture.pixels = std::string(12, '\x40');
    WriteFileBytes("background.tga", MakeTgaFile(picture));
    view->backgroundFolder = ".";
    view->backgroundName = "background";
    FrameAt(0);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].type, "TRIANGLEFAN");
    // The vertices are already in screen coordinates, so the camera has no effect on the picture.
    // It is the first draw, which leaves the scene on top.
    EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_TEX1));
    view->backgroundPictureOn = 0;
    FrameAt(40);
    for (const DrawnPrimitive& d : draws)
        EXPECT_NE(d.type, "TRIANGLEFAN");
}

TEST_F(PreviewFrameTest, TheAnimatedObjectIsDrawnDeformedWithTheViewsOverlayAndTheParticles)
{
    Mesh* mesh = LoadSquare();
    FixtureAniObject moved;
    moved.name = "square";
    moved.translations = {{3, 0, 0}};
    FixtureAni ani;
    ani.objects = {moved};
    WriteAniFixture("moved.ani", ani);
    KeyframeAnimation* clip = LoadAnimationClip("moved.ani", 0);
    ASSERT_NE(clip, nullptr);
    auto manager = std::make_unique<AnimationManager>("");
    manager->InitSingle(0.0f, 0, clip, mesh);
    AnimationManager* const coresOwn = g_editorCore.animationManager;
    g_editorCore.animationManager = manager.get();
    g_editorCore.animationClip = clip;
    g_editorCore.animationLoaded = 1;
    // the scene record of the square's one object, on the mesh's own corners
    TestObject& square = AddObject(2, 0);
    // Undeformed corners. The clip moves the square by 3 in x, so a wireframe taken from the
    // deformed vertices has x at 2.5 and 3.5, while one taken from these would have -0.5 and 0.5.
    square.positions = {-0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0};
    square.triangles = {0, 1, 2, 0, 2, 3};
    PublishObjects();
    InstallOverlayHooks(*view);
    view->backgroundPictureOn = 0;
    view->wireframeOn = 1;
    StartEmitter();
    FrameAt(0);
    FrameAt(1000);
    for (Particle* p = GetParticleListHead(); p; p = p->next)
        p->width = p->height = 1.0f; // the emitter has no size curve
    // The same time again, so no new particle without a size appears and the ones just resized are
    // drawn.
    FrameAt(1000);
    EXPECT_EQ(Log().Count("DrawIndexedPrimitive"), 1u) << "the animated square";
    std::vector<ColouredVertex> wires;
    std::size_t particleDraws = 0;
    for (const DrawnPrimitive& d : draws) {
        if (d.fillMode == D3DFILL_WIREFRAME)
            wires.insert(wires.end(), d.vertices.begin(), d.vertices.end());
        else if (d.fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1))
            ++particleDraws;
    }
    const std::vector<ColouredVertex> expected = {{{2.5f, -0.5f, 0}, 0xFF0000}, {{2.5f, 0.5f, 0}, 0xFF0000},
                                                  {{3.5f, 0.5f, 0}, 0xFF0000}, {{2.5f, -0.5f, 0}, 0xFF0000},
                                                  {{3.5f, 0.5f, 0}, 0xFF0000}, {{3.5f, -0.5f, 0}, 0xFF0000}};
    EXPECT_EQ(wires, expected) << "the overlay over the deformed corners";
    EXPECT_GT(LiveParticleCount(), 0);
    EXPECT_GE(particleDraws, 1u) << "the live particles";

    RemoveOverlayHooks(*view);
    EXPECT_EQ(GetObjectOverlayHooks().draw, nullptr);
    g_editorCore.animationManager = coresOwn;
    g_editorCore.animationClip = nullptr;
    // The manager was set up on the clip, so it has to go first; the clips are deleted below.
    manager.reset(); // before its clip
    GetDeformedVertexCache().Clear();
    // The loop ends because deleting a clip takes it off the cache's list, which brings up the
    // next head.
    while (KeyframeAnimation* head = ClipCache::GetHead())
        delete head;
}

} // namespace
