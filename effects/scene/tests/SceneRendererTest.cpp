/*
 * Tests the renderer from device creation to the drawing of meshes, against a recording backend
 * whose failures, caps and device state can be scripted. The first tests cover start-up, the
 * resources that depend on caps, and lost devices. The DrawMeshTest cases write a mesh file, load
 * it through MeshCache and draw it, then check the captured triangles. Device state lives in the
 * global g_renderDevice, so tests that construct several renderers reset it before each and
 * destroy the renderer before the next reset.
 */
#include "effects/scene/tests/SceneFixture.h"

#include "platform/win32/Gdi.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/RenderDeviceState.h"
#include "testing/MeshFixture.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Creation is tried once with hardware vertex processing (0x40) and then up to five times with
// software processing (0x20), both with FPU_PRESERVE (0x2). One failure therefore ends in a
// working software device, and six use up the tries.
TEST_F(SceneRendererTest, DeviceTriesHardwareThenSoftwareProcessingThenGivesUp)
{
    const struct {
        int failures;
        std::vector<std::string> tries; // behaviour flags of the CreateDevice calls (with FPU_PRESERVE)
        bool ready;
    } cases[] = {
        {0, {"0x42"}, true},
        {1, {"0x42", "0x22"}, true},
        {6, {"0x42", "0x22", "0x22", "0x22", "0x22", "0x22"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        g_renderDevice = RenderDeviceState{};
        ScriptedMessageBoxes boxes;
        // The message box appears only when creation fails for good, so an answer is queued just
        // for that case.
        if (!c.ready)
            boxes.Answer(IDOK);
        Log().Clear();
        backend.FailNext("CreateDevice", D3DERR_NOTAVAILABLE, c.failures);
        renderer = std::make_unique<SceneRenderer>(&window);
        std::vector<std::string> tries;
        // Argument 3 of CreateDevice is its behaviour flags.
        for (const CallRecord* call : Log().Find("CreateDevice"))
            tries.push_back(call->args[3]);
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(renderer->deviceReady, c.ready);
        if (c.ready) {
            EXPECT_TRUE(boxes.Shown().empty());
            EXPECT_NE(renderer->GetCamera(), nullptr);
        } else {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, "rdSetMode Failed");
            EXPECT_EQ(boxes.Shown()[0].caption, "Error ");
            EXPECT_EQ(boxes.Shown()[0].flags, unsigned{MB_ICONERROR | MB_SYSTEMMODAL});
            EXPECT_EQ(renderer->GetCamera(), nullptr);
            // Giving up must come before any buffers or textures are created, as there is no
            // device to create them on.
            EXPECT_EQ(Log().Count("CreateVertexBuffer"), 0u);
            EXPECT_EQ(Log().Count("CreateTexture"), 0u);
        }
        // The renderer goes while the device state it was built on still stands; the next case
        // overwrites that state.
        renderer.reset();
    }
}

TEST_F(SceneRendererTest, ReadyRendererHoldsItsBuffersTargetFontAndDefaults)
{
    Open();
    // Direct3D vertex formats, in the order of the buffer slots: 0x2 is a position, 0x4 a
    // transformed position, 0x40 a diffuse colour, and the digit at 0x100 counts the texture
    // coordinate sets. Bits 16 and 20 give the first and third set three components, so 0x110302
    // has three sets of 3, 2 and 3 floats.
    const DWORD formats[] = {0x42,    0x102,   0x142,   0x202,    0x104,   0x144,  0x44,
                             0x10102, 0x10202, 0x10302, 0x110302, 0x10402, 0x10142};
    for (int i = 0; i < 13; ++i) {
        const VertexBufferRecord& r = *g_renderDevice.vertexBuffers[i];
        EXPECT_EQ(r.fvf, formats[i]) << i;
        EXPECT_EQ(r.vertexCount, 8192u);
        EXPECT_TRUE(r.dynamic);
    }
    // The slot after the last must be empty, which pins the number of buffers to 13.
    EXPECT_EQ(g_renderDevice.vertexBuffers[13], nullptr);
    // Six indices for each of the 8192 vertices of a buffer.
    EXPECT_EQ(g_renderDevice.indexBuffers[0]->capacity, 49152u);
    EXPECT_TRUE(g_renderDevice.indexBuffers[0]->dynamic);

    const TextureRecord& target = *g_renderDevice.textures.at(renderer->reflectionTarget);
    EXPECT_TRUE(target.IsRenderTarget());
    EXPECT_EQ(target.width, 512u);
    EXPECT_EQ(g_renderDevice.depthSurfaces.at(renderer->reflectionDepthSurface)->width, 512u);

    ASSERT_GE(renderer->fontSlot, 0);
    LOGFONTA font;
    ASSERT_GT(GetObjectA(g_renderDevice.fonts[renderer->fontSlot].gdiFont, sizeof font, &font), 0);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, 16);
    EXPECT_EQ(font.lfWidth, 10);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);

    // The cached stage states are one flat array, with kStageStateTypes entries for each stage.
    for (DWORD stage = 0; stage < 4; ++stage)
        for (DWORD type : {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER})
            EXPECT_EQ(g_renderDevice.stageStates[stage * kStageStateTypes + type], DWORD{D3DTEXF_LINEAR});
    EXPECT_EQ(g_renderDevice.clearColor, 0x0000FFFFu);
    EXPECT_EQ(g_renderDevice.renderStates[D3DRS_LOCALVIEWER], DWORD{FALSE});

    const Camera& camera = *renderer->camera;
    EXPECT_TRUE(Vec3Equal(camera.position, {0, 0, -64}));
    EXPECT_FLOAT_EQ(camera.fieldOfView, 3.14159265f / 3);
    const float window[6] = {-1, 1, 2, 2, 0.01f, 8192};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(camera.viewWindow[i], window[i]);
    EXPECT_TRUE(Vec3Equal(renderer->lightPosition, {32, 32, -128}));
    EXPECT_EQ(renderer->lightColour.red + renderer->lightColour.green + renderer->lightColour.blue, 3.0f);
    EXPECT_EQ(renderer->lightRange, 16384.0f);
    EXPECT_FLOAT_EQ(renderer->ambientColour.green, 0.1f);
    EXPECT_FALSE(renderer->particleOverride);
}

// The cube map depends on its cap alone. The attenuation volume needs both volume support and
// enough texture stages: three are too few, eight suffice. Without the volume the falloff texture
// takes its place and falloffFlag is 1, so exactly one of the two exists.
TEST_F(SceneRendererTest, LookupTexturesFollowTheCaps)
{
    const struct {
        DWORD cubeCap;
        UINT volumeExtent;
        DWORD stages;
        bool cube, volume;
    } cases[] = {
        {D3DPTEXTURECAPS_CUBEMAP, 256, 8, true, true},
        {0, 256, 8, false, true},
        {D3DPTEXTURECAPS_CUBEMAP, 0, 8, true, false},
        {D3DPTEXTURECAPS_CUBEMAP, 256, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cubeCap << " " << c.volumeExtent << " " << c.stages);
        g_renderDevice = RenderDeviceState{};
        D3DCAPS8& caps = backend.Config().adapters[0].caps;
        // Clears the cube map bit before setting the case's value, which leaves the other texture
        // caps as they were. The caps must be in place before Open, since the renderer chooses its
        // textures while it is constructed.
        caps.TextureCaps = (caps.TextureCaps & ~DWORD{D3DPTEXTURECAPS_CUBEMAP}) | c.cubeCap;
        caps.MaxVolumeExtent = c.volumeExtent;
        caps.MaxSimultaneousTextures = c.stages;
        Open();
        EXPECT_EQ(renderer->normalizationCubeMap >= 0, c.cube);
        EXPECT_EQ(renderer->attenuationVolume >= 0, c.volume);
        EXPECT_EQ(renderer->falloffTexture >= 0, !c.volume);
        EXPECT_EQ(renderer->falloffFlag, c.volume ? 0 : 1);
        renderer.reset();
    }
}

// A lost device can't be reset yet, so the frame is refused. One that reports DEVICENOTRESET can
// be, and the frame goes ahead.
TEST_F(SceneRendererTest, FrameIsReadyUnlessTheDeviceIsLost)
{
    Open();
    const struct {
        HRESULT level;
        bool ready;
    } cases[] = {{D3D_OK, true}, {D3DERR_DEVICELOST, false}, {D3DERR_DEVICENOTRESET, true}, {D3D_OK, true}};
    for (const auto& c : cases) {
        backend.SetCooperativeLevel(c.level);
        EXPECT_EQ(BeginSceneFrame(), c.ready) << std::hex << c.level;
        // A frame that was refused must not be ended. The three frames that were ready account for
        // the three Present calls counted below.
        if (c.ready)
            EndSceneFrame();
    }
    EXPECT_EQ(Log().Count("Present"), 3u);
}

// ---- DrawMesh

Material* g_meshMaterial = nullptr;
// Stands in for the material lookup by texture name and returns the same material for every name.
// The hook is a plain function, so the material reaches it through g_meshMaterial, which a test
// sets before it loads a mesh.
Material* MeshMaterial(const char*)
{
    return g_meshMaterial;
}

class DrawMeshTest : public SceneRendererTest {
protected:
    DrawMeshTest() { SetMaterialForTextureHook(MeshMaterial); }
    ~DrawMeshTest() override
    {
        // Runs before the base destructor, so the cached meshes are released while the renderer
        // and the material list still exist. It also keeps a mesh from being found under the same
        // file name by the next test.
        MeshCache::ReleaseAll();
        SetMaterialForTextureHook(nullptr);
        g_meshMaterial = nullptr;
    }

    // A textured square of side 1 centred on the origin in the xy plane, facing -z.
    static FixtureMeshObject Square(const std::string& name)
    {
        FixtureMeshObject object = MakeRigidObject(name, 4);
        object.positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        object.normals.assign(4, {0, 0, -1});
        object.texCoords = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        object.faces = {{{0, 1, 2}}, {{0, 2, 3}}};
        return object;
    }

    // The file name is the same for every fixture and the cache finds meshes by name, so a test
    // that loads a second fixture has to call MeshCache::ReleaseAll first.
    Mesh* LoadMesh(const FixtureMesh& fixture, std::uint32_t flags = kMeshLoadMaterials)
    {
        WriteMeshFixture("scene.msh", fixture);
        return MeshCache::FindOrLoad("scene.msh", flags, 1);
    }

    void Draw(Mesh& mesh, const Matrix4& placement)
    {
        // Starts a new frame on every call, so draws holds the result of this one DrawMesh.
        BeginFrame();
        const int lod = 0;
        renderer->DrawMesh(mesh, placement, &lod);
    }

    // Scales about the object's origin, then moves it; the translation sits in elements 12 to 14
    // and is not scaled. A square at x = 40 with scale 100 reaches from -10 to 90.
    static Matrix4 Placement(const Vector3& at, const Vector3& scale = {1, 1, 1})
    {
        Matrix4 m;
        Matrix4Scaling(m, scale);
        m[12] = at.x;
        m[13] = at.y;
        m[14] = at.z;
        return m;
    }
};

// An object is dropped when it lies wholly outside a single tested plane. The square scaled by
// 1000 reaches from y = -500 to 500, far past the view on both sides, yet neither plane has all of
// it outside, so it must be drawn. At the origin's depth the view reaches about 64 x tan 30 = 37
// units from its axis.
TEST_F(DrawMeshTest, ObjectsOutsideOneTestedPlaneAreCulled)
{
    Open();
    g_meshMaterial = &NewMaterial();
    FixtureMesh fixture;
    fixture.objects = {Square("square")};
    Mesh* mesh = LoadMesh(fixture);
    ASSERT_NE(mesh, nullptr);
    // The camera at (0, 0, -64) looks along +z with 60 degrees; far plane 8192 away.
    const struct {
        const char* where;
        Vector3 at;
        Vector3 scale;
        bool drawn;
    } cases[] = {
        {"centre", {0, 0, 0}, {1, 1, 1}, true},
        {"wholly left (the left plane is not tested)", {-200, 0, 0}, {1, 1, 1}, true},
        {"right", {200, 0, 0}, {1, 1, 1}, false},
        {"above", {0, 200, 0}, {1, 1, 1}, false},
        {"below", {0, -200, 0}, {1, 1, 1}, false},
        {"behind the near plane", {0, 0, -100}, {1, 1, 1}, false},
        {"beyond the far plane", {0, 0, 9000}, {1, 1, 1}, false},
        {"across top and bottom, no corner inside", {0, 0, 0}, {1, 1000, 1}, true},
        {"across right, top and bottom", {40, 0, 0}, {100, 1000, 1}, true},
    };
    for (const auto& c : cases) {
        Draw(*mesh, Placement(c.at, c.scale));
        EXPECT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.where;
    }
}

TEST_F(DrawMeshTest, DrawnObjectIsPlacedLitAndTextured)
{
    Open();
    g_meshMaterial = &NewMaterial();
    FixtureMesh fixture;
    fixture.objects = {Square("square")};
    Mesh* mesh = LoadMesh(fixture);
    // Full ambient light saturates the colour whatever the light adds, so the check below doesn't
    // depend on the light's position.
    renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = 1.0f;
    Draw(*mesh, Placement({3, 4, 5}));
    ASSERT_EQ(draws.size(), 1u);
    const CapturedDraw& d = draws[0];
    // Format 0x142 lays a vertex out as position at byte 0, diffuse colour at 12 and texture
    // coordinates at 16.
    EXPECT_EQ(d.fvf, DWORD{0x142});
    ASSERT_EQ(d.TriangleCount(), 2u);
    // The vertex bytes already hold world positions: corner (-0.5, -0.5, 0) placed at (3, 4, 5) is
    // (2.5, 3.5, 5). The corners follow the faces 0, 1, 2 and 0, 2, 3.
    const Vector3 expected[6] = {{2.5f, 3.5f, 5}, {2.5f, 4.5f, 5}, {3.5f, 4.5f, 5},
                                 {2.5f, 3.5f, 5}, {3.5f, 4.5f, 5}, {3.5f, 3.5f, 5}};
    const float u[6] = {0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Vec3Equal(d.Position(i), expected[i])) << i;
        EXPECT_EQ(d.Word(i, 12), 0x00FFFFFFu) << "ambient 1.0 saturates";
        EXPECT_EQ(d.Float(i, 16), u[i]);
    }
    EXPECT_EQ(renderer->orderCount, 1);
    EXPECT_TRUE(renderer->batchList.empty());
    // The view matrix moves the camera at z = -64 to the origin, hence +64.
    EXPECT_EQ(g_renderDevice.transforms[kTransformView].m[14], 64.0f);
}

// An object of more vertices than one dynamic buffer holds is drawn in
// pieces, each triangle once and placed.
TEST_F(DrawMeshTest, ObjectLargerThanABufferIsDrawnInPieces)
{
    Open();
    g_meshMaterial = &NewMaterial();
    constexpr int kQuads = 5000; // 10,002 vertices
    FixtureMeshObject strip = MakeRigidObject("strip", 2 * kQuads + 2);
    strip.positions.clear();
    strip.texCoords.clear();
    for (int i = 0; i <= kQuads; ++i)
        for (float y : {0.0f, 1.0f}) {
            strip.positions.push_back({static_cast<float>(i), y, 0});
            strip.texCoords.push_back({0, y});
        }
    strip.normals.assign(strip.positions.size(), {0, 0, -1});
    strip.faces.clear();
    // Splitting renumbers vertices and may change the order of triangles, so they are compared by
    // position. A multiset also catches a triangle that is drawn twice or left out.
    std::multiset<Triangle> expected;
    for (std::uint16_t i = 0; i < kQuads; ++i) {
        const std::uint16_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        for (const MeshTriangle& f : {MeshTriangle{{a, b, d}}, MeshTriangle{{a, d, c}}}) {
            strip.faces.push_back(f);
            Triangle tri{};
            for (int k = 0; k < 3; ++k) {
                // Applies the placement by hand. The coordinates are whole numbers that a float
                // holds exactly, so comparing for equality works.
                tri[2 * k] = strip.positions[f.index[k]].x - 2500.0f;
                tri[2 * k + 1] = strip.positions[f.index[k]].y + 3.0f;
            }
            tri[6] = 5.0f;
            expected.insert(tri);
        }
    }
    FixtureMesh fixture;
    fixture.objects = {strip};
    Mesh* mesh = LoadMesh(fixture);
    ASSERT_NE(mesh, nullptr);
    Draw(*mesh, Placement({-2500, 3, 5}));
    EXPECT_GE(draws.size(), 2u);
    for (const CapturedDraw& d : draws)
        EXPECT_LE(d.vertexCount, 8192u);
    EXPECT_EQ(DrawnTriangles(), expected);
}

TEST_F(DrawMeshTest, MeshWithoutTexturedOrLitObjectsDrawsNothing)
{
    Open();
    g_meshMaterial = &NewMaterial();
    FixtureMesh untextured;
    untextured.objects = {MakeUntexturedObject("plain", 4), MakeDummyObject("dummy")};
    FixtureMesh square;
    square.objects = {Square("square")};
    const struct {
        const char* what;
        FixtureMesh fixture;
        std::uint32_t flags;
    } cases[] = {
        {"no textured object", untextured, kMeshLoadMaterials},
        {"textured, loaded without materials", square, 0},
    };
    for (const auto& c : cases) {
        // Both cases use one file name; without this the second would get the mesh of the first
        // from the cache.
        MeshCache::ReleaseAll();
        Mesh* mesh = LoadMesh(c.fixture, c.flags);
        ASSERT_NE(mesh, nullptr) << c.what;
        Draw(*mesh, Placement({0, 0, 0}));
        EXPECT_TRUE(draws.empty()) << c.what;
        // Beyond sending no draw, the renderer must not even lock a buffer for such a mesh.
        EXPECT_EQ(Log().Count("Lock"), 0u) << c.what;
    }
}

} // namespace
