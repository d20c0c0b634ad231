/*
 * Checks how animated objects are culled, drawn and overlaid, using two square meshes that one
 * clip moves by separate roots. Each test writes its meshes and clip as files, loads them, then
 * compares the captured draws and the recorded overlay calls with the expected ones. The hooks are
 * plain functions, so they reach the test's state through globals that the fixture sets and
 * clears. OpenRenderer comes before Build so that the material hook has a material to return while
 * the meshes load.
 */
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/DeformedVertexCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "effects/scene/ObjectOverlay.h"
#include "effects/scene/tests/SceneFixture.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/AniFixture.h"
#include "testing/MeshFixture.h"

#include <string>
#include <vector>

namespace {

struct OverlayCall {
    const Matrix4* matrix;
    int mode;
    int object;
    // Read during the call, because the renderer has no current animated batch once the object is
    // drawn.
    Vector3 firstPosition;
};

Material* g_material = nullptr;
SceneRenderer* g_renderer = nullptr;
std::vector<OverlayCall> g_overlays;

Material* AnyMaterial(const char*)
{
    return g_material;
}

void RecordOverlay(const Matrix4* matrix, int mode, int object)
{
    const GeometryBatch* batch = g_renderer->GetAnimatedBatch();
    // The position (-1, -1, -1) stands for a call without a current batch; it matches none of the
    // expected corners.
    g_overlays.push_back({matrix, mode, object, batch ? batch->GetPositions(0)[0] : Vector3{-1, -1, -1}});
}

// Two meshes of one square each, "a" and "b", animated by one clip of two
// roots; the camera at (0, 0, -64) looks along +z.
class DrawAnimatedObjectTest : public SceneRendererTest {
protected:
    DrawAnimatedObjectTest()
    {
        SetMaterialForTextureHook(AnyMaterial);
        // The hooks get the addresses of the two settings, so a test changes the view by assigning
        // the members. The destructor has to reset the hooks before those members go away.
        SetObjectOverlayHooks({RecordOverlay, &wireframe, &colourMode});
        g_overlays.clear();
    }
    ~DrawAnimatedObjectTest() override
    {
        // The manager goes first, since it was set up with the clip and meshes that are released
        // after it.
        manager.reset();
        GetDeformedVertexCache().Clear();
        // Ends only because a deleted clip leaves the cache's list, which makes the next one the
        // head.
        while (KeyframeAnimation* clip = ClipCache::GetHead())
            delete clip;
        MeshCache::ReleaseAll();
        SetObjectOverlayHooks({});
        SetMaterialForTextureHook(nullptr);
        g_material = nullptr;
        g_renderer = nullptr;
    }

    static FixtureMeshObject Square(const std::string& name)
    {
        FixtureMeshObject object = MakeRigidObject(name, 4);
        Matrix4Identity(object.matrix);
        // The corners run around the square, and both faces fan out from corner 0. The normals
        // point along -z, toward the camera.
        object.positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        object.normals.assign(4, {0, 0, -1});
        object.texCoords = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        object.faces = {{{0, 1, 2}}, {{0, 2, 3}}};
        return object;
    }
    static Mesh* LoadSquareMesh(const std::string& name)
    {
        FixtureMesh fixture;
        fixture.objects = {Square(name)};
        fixture.nodeNames = {name};
        WriteMeshFixture(name + ".msh", fixture);
        return MeshCache::FindOrLoad((name + ".msh").c_str(), kMeshLoadMaterials, 1);
    }

    // The squares at a and b; b hidden by its clip when asked.
    void Build(const Vector3& a, const Vector3& b, bool hideB = false)
    {
        FixtureAni ani;
        for (const auto& [name, at] : {std::pair{"a", a}, std::pair{"b", b}}) {
            FixtureAniObject o;
            o.name = name;
            o.translations = {at};
            ani.objects.push_back(o);
        }
        if (hideB)
            ani.objects[1].flags = kHiddenNodeFlag;
        // The counter outlives the test object, so each Build gets a clip name not used before in
        // this run and cannot pick up an earlier clip with other translations. The mesh files may
        // keep their names because their content is the same each time.
        static int file = 0;
        const std::string clipName = "clip" + std::to_string(++file) + ".ani";
        WriteAniFixture(clipName, ani);
        AnimationClip* clip = LoadAnimationClip(clipName.c_str(), 0);
        Mesh* meshes[] = {LoadSquareMesh("a"), LoadSquareMesh("b")};
        manager = std::make_unique<AnimationManager>("");
        manager->Init(0.0f, 0, &clip, meshes, 1, 2);
    }

    void Draw()
    {
        BeginFrame();
        // Each frame starts with no recorded overlays and a reset vertex cache, so a case is
        // judged by its own draw alone.
        g_overlays.clear();
        GetDeformedVertexCache().Reset();
        Matrix4 identity;
        Matrix4Identity(identity);
        manager->Update(0.0f, identity, 0);
        const int lod = 0;
        renderer->DrawAnimatedObject(*manager, &lod);
    }

    void OpenRenderer()
    {
        Open();
        g_material = &NewMaterial();
        g_renderer = renderer.get();
    }

    std::uint8_t wireframe = 0;
    std::uint16_t colourMode = 0;
    std::unique_ptr<AnimationManager> manager;
};

TEST_F(DrawAnimatedObjectTest, AMeshIsCulledOnlyWithTheBoxOfTheMeshesBeforeIt)
{
    OpenRenderer();
    // The box tested for b also covers a. With a in view, b is drawn even at x = 200; with a at x
    // = 200, a is skipped but the joint box reaches into view and b is drawn. In the last case the
    // joint box runs from about 0 to 200 on both x and y, so b is drawn though neither square is
    // visible.
    const struct {
        const char* what;
        Vector3 a, b;
        std::size_t draws;
    } cases[] = {
        {"both in view", {0, 0, 0}, {0, 0, 0}, 2},
        {"b right of the view, a in it", {0, 0, 0}, {200, 0, 0}, 2},
        {"a right of the view, b in it", {200, 0, 0}, {0, 0, 0}, 1},
        {"both right of the view", {200, 0, 0}, {200, 0, 0}, 0},
        {"a above, b right: their box is outside no single plane", {0, 200, 0}, {200, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        Build(c.a, c.b);
        Draw();
        EXPECT_EQ(draws.size(), c.draws) << c.what;
    }
    // The translation is added to the first corner: (3, 4, 5) plus (-0.5, -0.5, 0) is (2.5, 3.5,
    // 5).
    Build({3, 4, 5}, {200, 0, 0});
    Draw();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(Vec3Equal(draws[0].Position(0), {2.5f, 3.5f, 5}));
    // Two draws leave only one entry in the order list, pointing at record 1, and no animated
    // batch stays current or queued.
    EXPECT_EQ(renderer->orderCount, 1);
    EXPECT_EQ(renderer->order[0], 1);
    EXPECT_EQ(renderer->records[1].vertexCount, 4);
    EXPECT_EQ(renderer->records[1].faceCount, 2);
    EXPECT_EQ(renderer->records[1].material, g_material);
    EXPECT_EQ(renderer->GetAnimatedBatch(), nullptr);
    EXPECT_TRUE(renderer->batchList.empty());
}

TEST_F(DrawAnimatedObjectTest, OverlaysFollowTheViewSettingsForEveryDrawnPart)
{
    OpenRenderer();
    Build({0, 0, 0}, {2, 0, 0});
    // Wireframe calls the overlay with mode 0 and a colour mode with mode 1. With both set, the
    // calls go part by part, 0, 1, 0, 1, and not mode by mode.
    const struct {
        std::uint8_t wireframe;
        std::uint16_t colourMode;
        std::vector<int> modes;
    } cases[] = {
        {0, 0, {}},
        {1, 0, {0, 0}},
        {0, 2, {1, 1}},
        {1, 1, {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        wireframe = c.wireframe;
        colourMode = c.colourMode;
        Draw();
        std::vector<int> modes;
        for (const OverlayCall& call : g_overlays)
            modes.push_back(call.mode);
        EXPECT_EQ(modes, c.modes) << int{c.wireframe} << " " << c.colourMode;
    }
    // Each call sees the batch of the part just drawn, and the part's skin matrix.
    ASSERT_EQ(g_overlays.size(), 4u);
    EXPECT_TRUE(Vec3Equal(g_overlays[0].firstPosition, {-0.5f, -0.5f, 0}));
    // These checks read what the last case left behind, where each part makes two calls, so index
    // 2 is the first call for b. Its corner lies at 2 - 0.5 = 1.5. Reordering the cases would
    // break this.
    EXPECT_TRUE(Vec3Equal(g_overlays[2].firstPosition, {1.5f, -0.5f, 0}));
    EXPECT_EQ(g_overlays[2].object, 0);
    EXPECT_EQ(g_overlays[2].matrix, manager->GetPartMatrix(1, 0, 1));
}

TEST_F(DrawAnimatedObjectTest, AHiddenPartIsNeitherDrawnNorOverlaid)
{
    OpenRenderer();
    Build({0, 0, 0}, {1, 0, 0}, true);
    wireframe = 1;
    Draw();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(g_overlays.size(), 1u);
    // With b at x = 1, its first corner would be at 0.5, so -0.5 shows that the remaining call
    // belongs to a.
    EXPECT_TRUE(Vec3Equal(g_overlays[0].firstPosition, {-0.5f, -0.5f, 0}));
}

} // namespace
