/*
 * Renders whole preview frames with OpenGL into a headless 640 x 640 window and checks single
 * pixels of the result. SetUp builds the renderer on that window, turns the light off and resets
 * the playback clock, so colours and times are predictable. A hook gives every texture the same
 * global material, through which the test's red picture gets onto the mesh. Pictures and meshes
 * are written as files and loaded by name, and what was loaded is released before the renderer
 * goes.
 */
#include "editor/app/EditorCore.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/PlaybackClock.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/Particle.h"
#include "effects/particles/ParticleSystems.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/LogChannels.h"
#include "platform/d3d8/Backend.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/RenderDeviceFrame.h"
#include "render/RenderDeviceStartup.h"
#include "render/RenderDeviceState.h"
#include "render/TextureTable.h"
#include "testing/FakeClock.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Loaded meshes may keep the pointer the hook returns, so the material is a global and not a
// member of the fixture.
Material g_material;
Material* OneMaterial(const char*)
{
    return &g_material;
}

// A 2 x 2 picture of one colour, 24 bits (bytes blue, green, red).
void WritePicture(const char* path, std::uint32_t rgb)
{
    TgaFixture picture;
    picture.width = picture.height = 2;
    // Four equal pixels; 0xFF0000, which is red, is written as the bytes 00 00 FF.
    for (int i = 0; i < 4; ++i)
        picture.pixels += std::string{static_cast<char>(rgb & 0xFF), static_cast<char>((rgb >> 8) & 0xFF),
                                      static_cast<char>((rgb >> 16) & 0xFF)};
    WriteFileBytes(path, MakeTgaFile(picture));
}

// The preview on the OpenGL backend: a 640 x 640 back buffer presented into a headless window.
class PreviewFrameGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_renderDevice = RenderDeviceState{};
        std::string error;
        ASSERT_TRUE(InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) << error;
        // Has to be in place before a mesh is loaded, as loading asks for the materials.
        SetMaterialForTextureHook(OneMaterial);
        view = std::make_unique<C3DViewWindow>();
        view->renderer = std::make_unique<SceneRenderer>(&window);
        ASSERT_TRUE(view->renderer->deviceReady);
        view->backgroundColour = 0x000080;
        rdSetClearColor(view->backgroundColour);
        view->lightOn = 0; // ambient 1: the texture's own colour
        view->ApplyLight();
        GetGlobalClock().Reset(0.0f);
        g_editorCore.meshReady = 1;
    }
    void TearDown() override
    {
        // Particles and meshes are released while the renderer and its device still exist; the
        // device state is reset only afterwards.
        DestroyAllParticleSystems();
        g_editorCore.mesh = nullptr;
        g_editorCore.meshReady = 0;
        MeshCache::ReleaseAll();
        view->renderer.reset();
        view.reset();
        SetMaterialForTextureHook(nullptr);
        // The index belongs to the device that is gone, so it must not reach the next test.
        g_material.diffuseTexture = -1;
        g_renderDevice = RenderDeviceState{};
        // Done here because the temporary directory, a member, is destroyed only after TearDown.
        CloseLogFiles();
    }

    // A square of side 40 at the origin facing the camera, with a red texture.
    void LoadRedSquare()
    {
        WritePicture("red.tga", 0xFF0000);
        // The texture is named without its extension, and -1 means that it was not loaded. The
        // material gets it before the mesh is loaded.
        g_material.diffuseTexture = rdLoadTexture("red", 0, 0, -1);
        ASSERT_NE(g_material.diffuseTexture, -1);
        FixtureMeshObject square = MakeRigidObject("square", 4);
        square.positions = {{-20, -20, 0}, {-20, 20, 0}, {20, 20, 0}, {20, -20, 0}};
        square.normals.assign(4, {0, 0, -1});
        square.texCoords = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        // Two triangles share the diagonal from corner 0 to corner 2 and together fill the square.
        square.faces = {{{0, 1, 2}}, {{0, 2, 3}}};
        FixtureMesh fixture;
        fixture.objects = {square};
        WriteMeshFixture("square.msh", fixture);
        g_editorCore.mesh = MeshCache::FindOrLoad("square.msh", kMeshLoadMaterials, 1);
        ASSERT_NE(g_editorCore.mesh, nullptr);
    }

    std::uint32_t Pixel(int x, int y) const
    {
        // Row by row: (637, 637) is element 637 * 640 + 637 = 408317. Before a frame is presented,
        // at() throws instead of reading past the image.
        return window.front.pixels.at(static_cast<std::size_t>(y) * window.front.width + x) & 0xFFFFFF;
    }

    TempDir dir;
    TempRegistry registry;
    FakeClock clock{1000};
    // Declared before the view, so it is destroyed after it and the renderer never holds a dead
    // window.
    HWND__ window = MakeHeadlessWindow(640, 640, 0, 0);
    std::unique_ptr<C3DViewWindow> view;
};

TEST_F(PreviewFrameGLTest, TheMeshShowsItsTextureOverTheBackgroundPicture)
{
    LoadRedSquare();
    WritePicture("sky.tga", 0x00FF00);
    // The picture is looked up in the working directory as the folder ".", again without its
    // extension.
    view->backgroundFolder = ".";
    view->backgroundName = "sky";
    view->RenderFrame();
    ASSERT_EQ(window.front.width, 640);
    // The square covers the centre but not the corners, so one frame shows both the mesh and what
    // lies behind it.
    EXPECT_EQ(Pixel(320, 320), 0xFF0000u) << "the lit texture";
    EXPECT_EQ(Pixel(2, 2), 0x00FF00u) << "the background picture";
    EXPECT_EQ(Pixel(637, 637), 0x00FF00u);

    // The folder and name stay set; the switch alone must bring back the clear colour.
    view->backgroundPictureOn = 0;
    view->RenderFrame();
    EXPECT_EQ(Pixel(320, 320), 0xFF0000u);
    EXPECT_EQ(Pixel(2, 2), 0x000080u) << "the clear colour";
}

TEST_F(PreviewFrameGLTest, WithoutAMeshTheFrameIsClearedAndTheParticlesStillAdvance)
{
    EmitterParams params;
    params.frequency = 2.0f;
    params.forward = {0, 1, 0};
    params.right = {1, 0, 0};
    params.up = {0, 0, 1};
    // Far longer than the one second played below, so a particle that is born is still alive when
    // counted.
    params.particleLife = 100.0f;
    PropertyRecord record{};
    PropertyKey key{};
    const std::int32_t id = CreateEmitter(0.0f, params, &record, 0, &key, 1, nullptr, 0, nullptr);
    SetEmitterPosition(id, {0, 0, 0});
    // This frame runs at time 0 and gives the next one a time to advance from.
    view->RenderFrame();
    const std::uint64_t frames = window.front.frames;
    EXPECT_EQ(Pixel(320, 320), 0x000080u);
    clock.AdvanceMilliseconds(1000);
    view->RenderFrame();
    // The frame is presented even without a mesh, and the count of live particles shows that the
    // simulation moved on with it.
    EXPECT_EQ(window.front.frames, frames + 1);
    EXPECT_GT(LiveParticleCount(), 0);
}

} // namespace
