/*
 * Exercises loaded meshes from the outside: each test builds a fixture in memory, writes it as a
 * mesh file, loads it through MeshCache and checks what the mesh reports or writes back when
 * saved. Most tests run with a hook that hands out named materials and logs the paths asked for,
 * so lookups can be checked without material files. The last test runs without the hook and goes
 * through the material cache and texture table instead. Cache, level settings, hook and logs are
 * process-wide state, so the fixtures undo it after each test, releasing meshes before the
 * materials they point to.
 */
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/MaterialCache.h"
#include "render/tests/TextureFixture.h"

#include "testing/MaterialFixture.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>

namespace {

constexpr float kQuarterTurn = 1.5707964f;

// A textured triangle from (-10, 0, 0) to (10, 0, 0): bounds radius 10, so
// the level metric is distance / 47 at a quarter-turn field of view.
FixtureMeshObject MakeTenWideObject(const std::string& name)
{
    // The object is made with three vertices because the three positions below replace its own;
    // the counts must agree. Their box is centred on the origin, which lets the tests give the
    // camera's distance directly.
    FixtureMeshObject object = MakeRigidObject(name, 3);
    object.positions = {{-10, 0, 0}, {10, 0, 0}, {0, 0, 0}};
    return object;
}

// Materials handed out by the installed hook, one per path, with the path as name.
std::map<std::string, std::unique_ptr<Material>> g_materials;
// Holds one entry per hook call, in call order and with repeats, so tests can tell how often a
// path was asked for as well as which paths were.
std::vector<std::string> g_requested;

// Returns the same material for the same path until the map is cleared. The materials live on the
// heap, so pointers already handed to meshes stay valid while the map grows.
Material* HookMaterial(const char* path)
{
    g_requested.push_back(path);
    // Indexing inserts an empty pointer for a new path, and the reference lets the block below
    // fill that entry in place.
    std::unique_ptr<Material>& material = g_materials[path];
    if (!material) {
        material = std::make_unique<Material>();
        material->name = path;
    }
    return material.get();
}

// The hook is installed before a test body runs, so loads made by the test already see it. The
// member dir is destroyed after the destructor body, which means the temporary folder is still
// there while the meshes are released.
struct MeshModelTest : testing::Test {
    TempDir dir;
    MeshModelTest() { SetMaterialForTextureHook(HookMaterial); }
    ~MeshModelTest() override
    {
        // Meshes hold plain pointers to materials owned by g_materials, so they have to go before
        // that map is cleared. Releasing them also keeps the next test from getting a cached mesh
        // for a file name used again, such as ship.msh.
        MeshCache::ReleaseAll();
        SetMaterialForTextureHook(nullptr);
        g_materials.clear();
        g_requested.clear();
        // The settings outlive a test, so a bias, forced level or lodOff left behind would change
        // the levels the next test sees.
        GetMeshLodSettings() = {};
    }

    // Writing the file does not refresh a mesh that is already cached. A test that loads several
    // fixtures with the same flags and key must therefore give each its own path, or it gets the
    // first mesh back.
    static Mesh* Load(const FixtureMesh& fixture, const char* path = "m.msh", std::uint32_t flags = 0,
                      std::uint32_t key = 0)
    {
        WriteMeshFixture(path, fixture);
        return MeshCache::FindOrLoad(path, flags, key);
    }
};

// ---- level choice

TEST_F(MeshModelTest, SelectLodThresholdsAndHysteresis)
{
    // The cases place the step from level 0 to 1 between metrics 3.9 and 4.1, but the step back
    // between 3.5 and 3.7. A camera hovering around 4 therefore does not make the level flicker.
    FixtureMesh fixture;
    fixture.objects.push_back(MakeTenWideObject("body"));
    Mesh* mesh = Load(fixture);
    ASSERT_FLOAT_EQ(mesh->GetBoundsRadius(), 10.0f);
    // The current level decides near a threshold: metric 5.7 keeps level 2 if the mesh is already
    // there, but gives level 1 when coming from level 0. The out-of-range levels -1 and 7 behave
    // like level 0 in this respect, getting no benefit from the margin.
    struct Case {
        int current;
        float metric;
        float fieldOfView;
        int expected;
    } cases[] = {
        {0, 3.9f, kQuarterTurn, 0},      {0, 4.1f, kQuarterTurn, 1},      {1, 3.7f, kQuarterTurn, 1},
        {1, 3.5f, kQuarterTurn, 0},      {2, 5.7f, kQuarterTurn, 2},      {2, 5.5f, kQuarterTurn, 1},
        {0, 5.9f, kQuarterTurn, 1},      {0, 6.1f, kQuarterTurn, 2},      {3, 8.7f, kQuarterTurn, 3},
        {0, 8.7f, kQuarterTurn, 2},      {3, 11.7f, kQuarterTurn, 3},     {4, 11.7f, kQuarterTurn, 4},
        {0, 500.0f, kQuarterTurn, 4},    {-1, 5.7f, kQuarterTurn, 1},     {7, 5.7f, kQuarterTurn, 1},
        // Half the field of view doubles the metric.
        {0, 2.5f, kQuarterTurn / 2, 1},  {0, 2.5f, kQuarterTurn * 2, 0},
    };
    for (const Case& c : cases) {
        // Multiplying by 47 undoes the division in the metric. For example, 3.9 becomes a distance
        // of 183.3, just short of the step to level 1.
        Vector3 camera{47.0f * c.metric, 0, 0};
        EXPECT_EQ(mesh->SelectLod(camera, {0, 0, 0}, c.current, c.fieldOfView), c.expected)
            << "current " << c.current << ", metric " << c.metric;
    }
    // The distance counts, not the direction; a metric that is not a number passes every threshold.
    EXPECT_EQ(mesh->SelectLod({100, 50, 0}, {100, 50 + 47 * 4.5f, 0}, 0, kQuarterTurn), 1);
    // A camera position that is not a number ends at the coarsest level, 4, and not at an invalid
    // index.
    EXPECT_EQ(mesh->SelectLod({NAN, 0, 0}, {0, 0, 0}, 0, kQuarterTurn), 4);
    // These three narrow down the steps: 188.5 / 47 is about 4.011 and moves up to level 1, 170 /
    // 47 is about 3.617 and stays there, and 169 / 47 is about 3.596 drops to 0.
    EXPECT_EQ(mesh->SelectLod({188.5f, 0, 0}, {0, 0, 0}, 0, kQuarterTurn), 1);
    EXPECT_EQ(mesh->SelectLod({170.0f, 0, 0}, {0, 0, 0}, 1, kQuarterTurn), 1);
    EXPECT_EQ(mesh->SelectLod({169.0f, 0, 0}, {0, 0, 0}, 1, kQuarterTurn), 0);
}

// Checks the precedence of the settings. A forced level beats everything, the coarsest level for
// meshes without textured objects comes next, then lodOff, and the distance decides last.
TEST_F(MeshModelTest, SelectLodSettingsAndMeshesWithoutTexturedObjects)
{
    FixtureMesh textured;
    textured.objects.push_back(MakeTenWideObject("body"));
    Mesh* mesh = Load(textured, "t.msh");

    // Three objects of different kinds, none of them textured. Such a mesh takes level 4 even with
    // the camera at distance zero.
    FixtureMesh plain;
    plain.objects.push_back(MakeUntexturedObject("rock", 4));
    plain.objects.push_back(MakeDummyObject("slot"));
    plain.objects.push_back(MakeCdmObject("CDM_rock", 4));
    Mesh* untextured = Load(plain, "u.msh");

    for (float distance : {0.0f, 10.0f, 1000.0f})
        EXPECT_EQ(untextured->SelectLod({distance, 0, 0}, {0, 0, 0}, 0, kQuarterTurn), 4);

    // At distance 1000 the metric is about 21.3, which would mean level 4, so a result of 0 can
    // come only from the switch. The untextured mesh keeps level 4 regardless.
    GetMeshLodSettings().lodOff = true;
    EXPECT_EQ(mesh->SelectLod({1000, 0, 0}, {0, 0, 0}, 0, kQuarterTurn), 0);
    EXPECT_EQ(untextured->SelectLod({0, 0, 0}, {0, 0, 0}, 0, kQuarterTurn), 4);
    // lodOff is still set here, so these two checks also show that the forced level wins over it,
    // for both kinds of mesh.
    GetMeshLodSettings().forcedLevel = 2;
    EXPECT_EQ(mesh->SelectLod({1000, 0, 0}, {0, 0, 0}, 0, kQuarterTurn), 2);
    EXPECT_EQ(untextured->SelectLod({0, 0, 0}, {0, 0, 0}, 0, kQuarterTurn), 2);
}

TEST_F(MeshModelTest, BoundsComeFromTheBoundsTypeClass)
{
    // CDM_ objects first, then the other objects, then the textured ones.
    FixtureMesh fixture;
    fixture.objects.push_back(MakeTenWideObject("body"));
    FixtureMeshObject rock = MakeUntexturedObject("rock", 3);
    // The box spans 4 in y and 3 in z, which puts its centre at (0, 2, 1.5) and its corners half
    // of a 3-4-5 diagonal away, 2.5. Had the textured body been counted, the radius would be at
    // least 10.
    rock.positions = {{0, 0, 0}, {0, 4, 0}, {0, 0, 3}};
    fixture.objects.push_back(rock);
    Mesh* withOther = Load(fixture, "a.msh");
    EXPECT_EQ(withOther->GetBoundsTypeClass(), kMeshClassOther);
    EXPECT_FLOAT_EQ(withOther->GetBoundsRadius(), 2.5f);
    EXPECT_FLOAT_EQ(withOther->GetBoundsCentre().y, 2.0f);

    // The fixture now has all three classes, and the CDM_ object alone sets the bounds: x runs
    // from 1 to 3, giving centre 2 and radius 1. The repeated point adds nothing.
    FixtureMeshObject cdm = MakeCdmObject("CDM_box", 3);
    cdm.positions = {{1, 1, 1}, {3, 1, 1}, {1, 1, 1}};
    fixture.objects.push_back(cdm);
    Mesh* withCdm = Load(fixture, "b.msh");
    EXPECT_EQ(withCdm->GetBoundsTypeClass(), kMeshClassCdm);
    EXPECT_FLOAT_EQ(withCdm->GetBoundsRadius(), 1.0f);
    EXPECT_FLOAT_EQ(withCdm->GetBoundsCentre().x, 2.0f);

    // Only a dummy: no bounds positions at all.
    FixtureMesh dummies;
    dummies.objects.push_back(MakeDummyObject("slot"));
    Mesh* empty = Load(dummies, "c.msh");
    // With no positions the class falls back to textured, the centre stays at the origin and the
    // radius is infinite. Code that divides by the radius or compares with it has to cope with
    // that.
    EXPECT_EQ(empty->GetBoundsTypeClass(), kMeshClassTextured);
    EXPECT_FLOAT_EQ(empty->GetBoundsCentre().x, 0.0f);
    EXPECT_FLOAT_EQ(empty->GetBoundsCentre().z, 0.0f);
    EXPECT_TRUE(std::isinf(empty->GetBoundsRadius()));
}

// ---- cache

TEST_F(MeshModelTest, CacheKeepsOneMeshPerPathFlagsAndKey)
{
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("body", 3));
    WriteMeshFixture("Ship.msh", fixture);
    Mesh* first = MeshCache::FindOrLoad("Ship.msh", 0x1, 2);
    // These two calls must be answered from the cache. On a file system that tells case apart,
    // neither spelling would even find the file that was written.
    EXPECT_EQ(MeshCache::FindOrLoad("SHIP.MSH", 0x1, 2), first);
    EXPECT_EQ(MeshCache::FindOrLoad("ship.msh", 0x1, 2)->GetId(), first->GetId());
    Mesh* otherFlags = MeshCache::FindOrLoad("Ship.msh", 0x0, 2);
    Mesh* otherKey = MeshCache::FindOrLoad("Ship.msh", 0x1, 3);
    EXPECT_NE(otherFlags, first);
    EXPECT_NE(otherKey, first);
    EXPECT_NE(otherKey, otherFlags);
    // Ids are handed out one per load. The two cache hits above took none, so the second load gets
    // the very next id.
    EXPECT_EQ(otherFlags->GetId(), first->GetId() + 1);
    EXPECT_EQ(MeshCache::First(), otherKey) << "newest first";
    // The mesh was loaded as "Ship.msh", so its hash equals that of the lower-case spelling.
    EXPECT_EQ(first->GetPathHash(), HashName("ship.msh"));
    EXPECT_EQ(MeshCache::FindById(otherFlags->GetId()), otherFlags);
    // otherKey was loaded last, so the id after it has not been given out yet and the lookup finds
    // nothing.
    EXPECT_EQ(MeshCache::FindById(otherKey->GetId() + 1), nullptr);
}

TEST_F(MeshModelTest, PrivateCopiesAreNeverSharedNorReleasedByTheCache)
{
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("body", 3));
    WriteMeshFixture("ship.msh", fixture);
    Mesh* shared = MeshCache::FindOrLoad("ship.msh", 0x1, 0);
    // The caller owns a private copy and must delete it, hence the smart pointers. LoadNew sets
    // kMeshLoadPrivate itself, while FindOrLoad makes a private copy when that flag is passed in.
    std::unique_ptr<Mesh> copy(MeshCache::LoadNew("ship.msh", 0x1, 0));
    std::unique_ptr<Mesh> second(MeshCache::FindOrLoad("ship.msh", 0x1 | kMeshLoadPrivate, 0));
    EXPECT_NE(copy.get(), shared);
    EXPECT_NE(second.get(), copy.get()) << "a lookup never returns a private copy";
    EXPECT_EQ(copy->GetLoadFlags(), 0x1u | kMeshLoadPrivate);
    // Private and shared meshes draw their ids from one counter, so an id names one mesh whichever
    // way it was loaded.
    EXPECT_EQ(copy->GetId(), shared->GetId() + 1);
    EXPECT_EQ(second->GetId(), shared->GetId() + 2);
    EXPECT_EQ(MeshCache::FindOrLoad("ship.msh", 0x1, 0), shared);

    // The id is copied out first because ReleaseAll destroys the shared mesh and leaves the
    // pointer dangling. The private copies survive and can still be found by id.
    const std::uint32_t sharedId = shared->GetId();
    MeshCache::ReleaseAll();
    EXPECT_EQ(MeshCache::FindById(sharedId), nullptr);
    EXPECT_EQ(MeshCache::FindById(copy->GetId()), copy.get());
    EXPECT_EQ(MeshCache::FindById(second->GetId()), second.get());
    // The shared mesh is gone, so this loads the file again even though two private copies of it
    // exist. The id continues from the last one, which shows that releasing does not restart the
    // counter.
    Mesh* reloaded = MeshCache::FindOrLoad("ship.msh", 0x1, 0);
    EXPECT_NE(reloaded, copy.get());
    EXPECT_EQ(reloaded->GetId(), second->GetId() + 1);
    // Read before the copy is deleted, since the mesh cannot be asked afterwards. The lookups that
    // follow walk past the place where it was linked, so a broken link would show.
    const std::uint32_t copyId = copy->GetId();
    copy.reset();
    EXPECT_EQ(MeshCache::FindById(copyId), nullptr);
    EXPECT_EQ(MeshCache::FindById(second->GetId()), second.get()) << "deleting a copy unlinks only it";
    EXPECT_EQ(MeshCache::FindById(reloaded->GetId()), reloaded);
}

// ---- levels

TEST_F(MeshModelTest, LevelsWithoutAFileShareThePreviousLevel)
{
    FixtureMesh base;
    base.objects.push_back(MakeRigidObject("body", 6));
    FixtureMesh level2 = base;
    level2.objects[0] = MakeRigidObject("body", 4, 3.0f);
    level2.levelString = "two";
    WriteMeshFixture("ogre.msh", base);
    WriteMeshFixture("ogre_lod2.msh", level2);

    Mesh* mesh = MeshCache::FindOrLoad("ogre.msh", 0, 0);
    // Only level 2 has a file besides the base. Level 1 therefore falls back to level 0 with 6
    // vertices, and levels 3 and 4 fall back to level 2 with 4. Sharing chains onwards, so level 4
    // ends at level 2 and not at level 3.
    const bool shared[] = {false, true, false, true, true};
    const int vertices[] = {6, 6, 4, 4, 4};
    const char* files[] = {"ogre.msh", "ogre.msh", "ogre_lod2.msh", "ogre_lod2.msh", "ogre_lod2.msh"};
    for (int level = 0; level < kMeshLevelCount; ++level) {
        EXPECT_EQ(mesh->IsLevelShared(level), shared[level]) << level;
        EXPECT_EQ(mesh->Object(level, 0).vertexCount, vertices[level]) << level;
        EXPECT_EQ(mesh->Level(level).fileName, files[level]) << level;
    }
    // Equal pointers prove that shared levels use the same storage. A write to one level's
    // positions is therefore a write to the levels that share it.
    EXPECT_EQ(mesh->GetPositions(1, 0), mesh->GetPositions(0, 0));
    EXPECT_EQ(mesh->GetPositions(4, 0), mesh->GetPositions(2, 0));
    EXPECT_NE(mesh->GetPositions(2, 0), mesh->GetPositions(0, 0));
    EXPECT_EQ(mesh->GetLevelString(2), "two");
    EXPECT_FALSE(mesh->GetLevelString(3).has_value()) << "a shared level has no strings of its own";

    // The flag is part of the cache identity, so this is a second mesh from the same path. The
    // level 2 file exists but is ignored, and levels 1 to 4 share the base.
    Mesh* baseOnly = MeshCache::FindOrLoad("ogre.msh", kMeshLoadBaseOnly, 0);
    for (int level = 1; level < kMeshLevelCount; ++level) {
        EXPECT_TRUE(baseOnly->IsLevelShared(level));
        EXPECT_EQ(baseOnly->GetPositions(level, 0), baseOnly->GetPositions(0, 0));
    }
}

// With a bias of 2, level 0 would come from the level 2 file. That file does not exist, so the
// level 1 file is the nearest one and supplies level 0 with 5 vertices.
TEST_F(MeshModelTest, LevelBiasTakesLevelZeroFromTheNearestLevelFile)
{
    FixtureMesh base;
    base.objects.push_back(MakeRigidObject("body", 8));
    FixtureMesh level1 = base;
    level1.objects[0] = MakeRigidObject("body", 5, 3.0f);
    // A marker value: if the matrix were taken from the level file, the last check of this test
    // would read 99.
    level1.objects[0].matrix.m[12] = 99; // matrices come from the base file
    FixtureMesh level3 = base;
    level3.objects[0] = MakeRigidObject("body", 4, 3.0f);
    WriteMeshFixture("ogre.msh", base);
    WriteMeshFixture("ogre_lod1.msh", level1);
    WriteMeshFixture("ogre_lod3.msh", level3);
    // Set before the load, because the bias decides which files fill the levels. Changing it
    // afterwards would leave this mesh as it is.
    GetMeshLodSettings().levelBias = 2;

    Mesh* mesh = MeshCache::FindOrLoad("ogre.msh", 0, 0);
    // Levels 1 and 2 share level 0 although a level 1 file exists, since level 0 already took it.
    // Level 3 has a file of its own, and level 4 shares that one.
    const bool shared[] = {false, true, true, false, true};
    const int vertices[] = {5, 5, 5, 4, 4};
    for (int level = 0; level < kMeshLevelCount; ++level) {
        EXPECT_EQ(mesh->IsLevelShared(level), shared[level]) << level;
        EXPECT_EQ(mesh->Object(level, 0).vertexCount, vertices[level]) << level;
    }
    EXPECT_EQ(mesh->Level(0).fileName, "ogre_lod1.msh");
    // The path stays the one asked for, while the level's fileName tells where the geometry came
    // from.
    EXPECT_EQ(mesh->GetPath(), "ogre.msh");
    EXPECT_FLOAT_EQ(mesh->GetObjectMatrix(0).m[12], base.objects[0].matrix.m[12]);
}

TEST_F(MeshModelTest, AddLodStringSkipsARepeatOfTheLastEntry)
{
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("body", 3));
    fixture.levelStrings = {"Exported"};
    Mesh* mesh = Load(fixture, "m.msh", kMeshLoadEditorData);
    // The comparison ignores case and looks at the last entry alone. "EXPORTED" is dropped here,
    // "Exported" is accepted again once "edited" stands between, and "exported" right after it is
    // dropped.
    mesh->AddLodString(0, "EXPORTED");
    EXPECT_EQ(mesh->GetLevelStringList(0), std::vector<std::string>{"Exported"});
    mesh->AddLodString(0, "edited");
    mesh->AddLodString(0, "Exported");
    mesh->AddLodString(0, "exported");
    EXPECT_EQ(mesh->GetLevelStringList(0), (std::vector<std::string>{"Exported", "edited", "Exported"}));
    // Level 3 has no file and shares its geometry, yet it keeps a list of its own. Level 1 stays
    // empty, so the entry did not spread to other levels.
    mesh->AddLodString(3, "v2");
    EXPECT_EQ(mesh->GetLevelStringList(3), std::vector<std::string>{"v2"});
    EXPECT_TRUE(mesh->GetLevelStringList(1).empty());

    ASSERT_TRUE(mesh->Save(0, "out.msh"));
    Mesh* saved = MeshCache::FindOrLoad("out.msh", 0, 0);
    EXPECT_EQ(saved->GetLevelStringList(0), (std::vector<std::string>{"Exported", "edited", "Exported"}));
    EXPECT_EQ(saved->GetLevelString(0), "UNKNOWN");
}

// ---- type lists

TEST_F(MeshModelTest, TypeListsRunFromTheHighestObjectDown)
{
    // Each object is put at the head of the list of its class as the mesh is loaded from object 0
    // upwards, which is why the lists run downwards. The numbers in the margin are the object
    // indices used below.
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("a", 3));          // 0 textured
    fixture.objects.push_back(MakeDummyObject("slot"));          // 1 dummy
    fixture.objects.push_back(MakeRigidObject("b", 3));          // 2 textured
    FixtureMeshObject flat = MakeRigidObject("flat", 2);         // 3 no faces: empty
    fixture.objects.push_back(flat);
    FixtureMeshObject cdm = MakeCdmObject("CDM_a", 3);           // 4 CDM_ with the texture flag
    cdm.flags |= kMeshTextured;
    cdm.textureName = "x";
    fixture.objects.push_back(cdm);
    FixtureMeshObject bare = MakeRigidObject("bare", 3);         // 5 texture flag alone: other
    bare.flags = kMeshTextured;
    fixture.objects.push_back(bare);
    fixture.objects.push_back(MakeRigidObject("c", 3));          // 6 textured
    Mesh* mesh = Load(fixture);

    // Follows one list from its head until -1. It reads the links afresh on each call, so it shows
    // the effect of every change made below.
    auto list = [mesh](int typeClass) {
        std::vector<int> objects;
        for (int i = mesh->GetFirstOfType(typeClass); i != -1; i = mesh->GetNextOfType(i))
            objects.push_back(i);
        return objects;
    };
    EXPECT_EQ(list(kMeshClassTextured), (std::vector<int>{6, 2, 0}));
    EXPECT_EQ(list(kMeshClassDummy), std::vector<int>{1});
    EXPECT_EQ(list(kMeshClassEmpty), std::vector<int>{3});
    EXPECT_EQ(list(kMeshClassCdm), std::vector<int>{4});
    EXPECT_EQ(list(kMeshClassOther), std::vector<int>{5});
    // The CDM_ class takes precedence over the texture flag, and loading removes that flag from
    // the object, leaving the two flags tested here.
    EXPECT_EQ(mesh->GetObjectFlags(4), kMeshCdm | kMeshRigid);
    EXPECT_TRUE(mesh->GetObjectFlags(3) & kMeshEmpty);

    // Taking out the middle object joins 6 to 0 and also resets the link of object 2 to -1.
    // Without the reset a walk starting at object 2 would still run into its old list.
    mesh->RemoveFromTypeList(2);
    EXPECT_EQ(list(kMeshClassTextured), (std::vector<int>{6, 0}));
    EXPECT_EQ(mesh->GetNextOfType(2), -1);
    // Relinking puts an object at the head of its list and does not restore its old place, so 2
    // now comes before 6.
    mesh->RelinkObjectType(2);
    EXPECT_EQ(list(kMeshClassTextured), (std::vector<int>{2, 6, 0}));
    // Changing the flags does not move the object; RelinkObjectType must be called afterwards. It
    // takes 6 out of the textured list and puts it into the dummy list, because the dummy flag
    // outweighs the texture flag that is still set.
    mesh->SetObjectFlags(6, mesh->GetObjectFlags(6) | kMeshDummy);
    mesh->RelinkObjectType(6);
    EXPECT_EQ(list(kMeshClassDummy), (std::vector<int>{6, 1}));
    EXPECT_EQ(list(kMeshClassTextured), (std::vector<int>{2, 0}));
    // Removes the tail and then the last remaining object, so the head itself has to go back to
    // -1.
    mesh->RemoveFromTypeList(0);
    mesh->RemoveFromTypeList(2);
    EXPECT_EQ(mesh->GetFirstOfType(kMeshClassTextured), -1);
}

// ---- per-object texts

TEST_F(MeshModelTest, TextureOverrides)
{
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("body", 3));
    fixture.objects.push_back(MakeDummyObject("slot"));
    Mesh* mesh = Load(fixture, "m.msh", kMeshLoadEditorData);
    // Clearing an override that was never set must not create the list of overrides. The saved
    // bytes are compared with the fixture's to prove it.
    mesh->SetTextureOverride(1, nullptr);
    EXPECT_EQ(mesh->GetTextureOverride(1), nullptr);
    ASSERT_TRUE(mesh->Save(0, "none.msh"));
    EXPECT_TRUE(ReadFileBytes("none.msh") == MakeMeshFileBytes(fixture)) << "no override list was made";

    std::string text = "fire.psf";
    mesh->SetTextureOverride(1, text.c_str());
    // The new text is shorter and normally reuses the string's buffer, so a mesh that had kept the
    // caller's pointer would now return "changed".
    text = "changed";
    EXPECT_STREQ(mesh->GetTextureOverride(1), "fire.psf") << "a copy is kept";
    const char* stored = mesh->GetTextureOverride(1);
    // The argument points into the mesh's own storage. Freeing the old text before copying the new
    // one would read freed memory, so this case has to leave the text where it is.
    mesh->SetTextureOverride(1, stored);
    EXPECT_EQ(mesh->GetTextureOverride(1), stored) << "its own text stays in place";
    mesh->SetTextureOverride(0, "");
    EXPECT_EQ(mesh->GetTextureOverride(0), nullptr) << "an empty text counts as none";

    // The override is saved with the object it belongs to and comes back on object 1.
    ASSERT_TRUE(mesh->Save(0, "over.msh"));
    Mesh* saved = MeshCache::FindOrLoad("over.msh", 0, 0);
    EXPECT_STREQ(saved->GetTextureOverride(1), "fire.psf");

    mesh->SetTextureOverride(1, nullptr);
    EXPECT_EQ(mesh->GetTextureOverride(1), nullptr);
    mesh->SetTextureOverride(1, "again.psf");
    mesh->ClearTextureOverrides();
    EXPECT_EQ(mesh->GetTextureOverride(1), nullptr);
}

TEST_F(MeshModelTest, HasSameNodes)
{
    // Two meshes match when they have the same number of nodes with the same names in the same
    // order. The fixtures get different file names because the cache would otherwise return the
    // first mesh again.
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("body", 3));
    fixture.nodeNames = {"body", "Bip01"};
    Mesh* mesh = Load(fixture, "a.msh");
    EXPECT_TRUE(mesh->HasSameNodes(*mesh));
    EXPECT_TRUE(mesh->HasSameNodes(*Load(fixture, "b.msh")));
    fixture.nodeNames = {"body", "Bip02"};
    EXPECT_FALSE(mesh->HasSameNodes(*Load(fixture, "c.msh")));
    // The first two names match apart from case, so the third node alone makes the difference.
    fixture.nodeNames = {"BODY", "bip01", "Bip01 Head"};
    EXPECT_FALSE(mesh->HasSameNodes(*Load(fixture, "d.msh")));
    fixture.nodeNames = {"BODY", "bip01"};
    EXPECT_TRUE(mesh->HasSameNodes(*Load(fixture, "e.msh"))) << "names are interned without regard to case";
}

// ---- buffer blocks

TEST_F(MeshModelTest, BufferReleaseClearsTheFirstSlotPerLevel)
{
    FixtureMesh base;
    base.objects.push_back(MakeRigidObject("hull", 3));
    base.objects.push_back(MakeSkinnedObject("cabin", {{1, 2}, {3, 2}}, 2));
    base.objects.push_back(MakeRigidObject("deck", 3));
    WriteMeshFixture("s.msh", base);
    WriteMeshFixture("s_lod1.msh", base);
    Mesh* mesh = MeshCache::FindOrLoad("s.msh", 0, 0);

    // The vertex flag decides which group of slots is searched when the block is released. The
    // second block lacks it and so is looked for among the triangle slots.
    BufferBlock vertices{nullptr, kBufferBlockVertex | kBufferBlockInUse};
    BufferBlock triangles{nullptr, kBufferBlockInUse};
    // The same block in several slots shows which one is searched first.
    for (int level : {0, 1}) {
        mesh->Object(level, 0).blocks[kRigidTriangleBlock] = &vertices;
        mesh->Object(level, 1).blocks[kSkin12VertexBlock] = &vertices;
        mesh->Object(level, 1).blocks[kSkin34VertexBlock] = &vertices;
        mesh->Object(level, 2).blocks[kRigidVertexBlock] = &vertices;
        mesh->Object(level, 1).blocks[kSkin34TriangleBlock] = &triangles;
        mesh->Object(level, 2).blocks[kRigidTriangleBlock] = &triangles;
    }
    // One call clears one slot in each level that has its own data. Levels 2 to 4 share level 1;
    // if they were walked as well, this first call would clear further slots there.
    mesh->OnBufferReleased(&vertices);
    for (int level : {0, 1}) {
        const auto& crew = mesh->Object(level, 1).blocks;
        EXPECT_EQ(crew[kSkin12VertexBlock], nullptr) << level;
        EXPECT_EQ(crew[kSkin34VertexBlock], &vertices) << level;
        EXPECT_EQ(mesh->Object(level, 2).blocks[kRigidVertexBlock], &vertices) << level;
        EXPECT_EQ(mesh->Object(level, 0).blocks[kRigidTriangleBlock], &vertices) << "a vertex block is never sought among triangles";
    }
    // The second release of the same block finds the next slot, kSkin34VertexBlock of object 1.
    // The slot in object 2 is still set, as it comes later in the search.
    mesh->OnBufferReleased(&vertices);
    mesh->OnBufferReleased(&triangles);
    for (int level : {0, 1}) {
        EXPECT_EQ(mesh->Object(level, 1).blocks[kSkin34VertexBlock], nullptr);
        EXPECT_EQ(mesh->Object(level, 2).blocks[kRigidVertexBlock], &vertices);
        EXPECT_EQ(mesh->Object(level, 1).blocks[kSkin34TriangleBlock], nullptr);
        EXPECT_EQ(mesh->Object(level, 2).blocks[kRigidTriangleBlock], &triangles);
    }
}

// ---- materials

// Object names live in one process-wide table that keeps the spelling first
// seen, so these are used by no other test: saving writes that spelling.
FixtureMesh MakeShip()
{
    // Objects 0 and 4 share the texture name "hull", 2 has its own, 1 has none, and 3 is a CDM_
    // object that carries the texture flag anyway. The material tests rely on these indices.
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("ship_hull", 3));
    fixture.objects[0].textureName = "hull";
    fixture.objects.push_back(MakeUntexturedObject("ship_mast", 3));
    fixture.objects.push_back(MakeSkinnedObject("ship_crew", {{2, 3}}, 1));
    fixture.objects[2].textureName = "crew_skin";
    fixture.objects.push_back(MakeCdmObject("CDM_ship_hull", 3));
    fixture.objects[3].flags |= kMeshTextured;
    fixture.objects.push_back(MakeRigidObject("ship_deck", 3));
    fixture.objects[4].textureName = "hull";
    return fixture;
}

TEST_F(MeshModelTest, TexturedObjectsGetTheMaterialOfTheirTextureName)
{
    std::filesystem::create_directory("Models");
    WriteMeshFixture("Models/ship.msh", MakeShip());
    Mesh* mesh = MeshCache::FindOrLoad("Models\\ship.msh", 0x3, 2);
    ASSERT_TRUE(mesh->HasMaterials());
    // One request per textured object in object order, so "hull" is asked for twice; avoiding a
    // second load is left to the hook or the cache. The folder of the mesh path is put in front
    // and ".mtl" is added.
    EXPECT_EQ(g_requested, (std::vector<std::string>{"Models\\hull.mtl", "Models\\crew_skin.mtl", "Models\\hull.mtl"}));
    EXPECT_EQ(mesh->GetObjectMaterial(0), g_materials["Models\\hull.mtl"].get());
    EXPECT_EQ(mesh->GetObjectMaterial(4), mesh->GetObjectMaterial(0));
    EXPECT_EQ(mesh->GetObjectMaterial(1), nullptr);
    EXPECT_EQ(mesh->GetObjectMaterial(3), nullptr) << "a CDM_ object loses its texture flag";
    EXPECT_NE(mesh->GetObjectMaterial(2), nullptr);

    // A mesh without a folder looks beside the current directory.
    g_requested.clear();
    WriteMeshFixture("ship.msh", MakeShip());
    MeshCache::FindOrLoad("ship.msh", 0x2, 1);
    EXPECT_EQ(g_requested.front(), "hull.mtl");
}

TEST_F(MeshModelTest, NoMaterialsWithoutTheFlagOrWithKeyZero)
{
    WriteMeshFixture("ship.msh", MakeShip());
    // Flag 0x2 asks for materials and the key must not be zero. The first load lacks the flag and
    // the second has key 0, so neither reaches the hook.
    EXPECT_FALSE(MeshCache::FindOrLoad("ship.msh", 0x1, 2)->HasMaterials());
    EXPECT_FALSE(MeshCache::FindOrLoad("ship.msh", 0x3, 0)->HasMaterials());
    EXPECT_TRUE(g_requested.empty());
}

TEST_F(MeshModelTest, NamedObjectsGetNoMaterial)
{
    WriteMeshFixture("ship.msh", MakeShip());
    // Loaded without flag 0x2, so no materials exist yet and the call below is the first to assign
    // them.
    Mesh* mesh = MeshCache::FindOrLoad("ship.msh", 0x1, 2);
    // The names from all lists are left out, compared without regard to case. A name that matches
    // no object, such as "nothing", has no effect.
    NamedStringList first{"weapons", {"SHIP_DECK", "nothing"}};
    NamedStringList second{"crew", {"ship_crew"}};
    mesh->AssignObjectMaterials({first, second});
    ASSERT_TRUE(mesh->HasMaterials());
    EXPECT_NE(mesh->GetObjectMaterial(0), nullptr);
    EXPECT_EQ(mesh->GetObjectMaterial(2), nullptr);
    EXPECT_EQ(mesh->GetObjectMaterial(4), nullptr);
    EXPECT_EQ(g_requested, std::vector<std::string>{"hull.mtl"});

    // An empty list would now let object 4 have its material. It still has none, so a mesh that
    // already has materials ignores the call.
    mesh->AssignObjectMaterials({});
    EXPECT_EQ(mesh->GetObjectMaterial(4), nullptr) << "materials are assigned once";
}

TEST_F(MeshModelTest, ReplaceMaterialReachesEveryListedMesh)
{
    WriteMeshFixture("ship.msh", MakeShip());
    // The flags differ, so these are two separate meshes in the cache. Both got their materials
    // from the hook and therefore point to the same one for "hull.mtl".
    Mesh* a = MeshCache::FindOrLoad("ship.msh", 0x3, 2);
    Mesh* b = MeshCache::FindOrLoad("ship.msh", 0x2, 2);
    Mesh* without = MeshCache::FindOrLoad("ship.msh", 0x1, 2);
    Material* hull = a->GetObjectMaterial(0);
    Material other;
    // The swap compares pointers, so both objects with the hull material change in each mesh and
    // the crew material stays. A mesh without materials is passed over and gains none.
    MeshCache::ReplaceMaterial(hull, &other);
    for (Mesh* mesh : {a, b}) {
        EXPECT_EQ(mesh->GetObjectMaterial(0), &other);
        EXPECT_EQ(mesh->GetObjectMaterial(4), &other);
        EXPECT_EQ(mesh->GetObjectMaterial(2), g_materials["crew_skin.mtl"].get());
    }
    EXPECT_FALSE(without->HasMaterials());
}

TEST_F(MeshModelTest, SavingWritesTheMaterialsTextureName)
{
    FixtureMesh fixture = MakeShip();
    WriteMeshFixture("ship.msh", fixture);
    Mesh* mesh = MeshCache::FindOrLoad("ship.msh", 0x3, 2);
    ASSERT_TRUE(mesh->Save(0, "same.msh"));
    // Untextured objects and the CDM_ object are written with "(none)".
    fixture.objects[1].textureName = kNoTextureName;
    // Loading took the texture flag from the CDM_ object, so the expected file has to be without
    // it too.
    fixture.objects[3].textureName = kNoTextureName;
    fixture.objects[3].flags &= ~kMeshTextured;
    EXPECT_TRUE(ReadFileBytes("same.msh") == MakeMeshFileBytes(fixture));

    Material crate;
    // The texture name written is the material name without folder and extension, so
    // "models\crate.mtl" becomes "crate". It replaces "hull" on objects 0 and 4, since both used
    // the swapped material.
    crate.name = "models\\crate.mtl";
    MeshCache::ReplaceMaterial(mesh->GetObjectMaterial(0), &crate);
    ASSERT_TRUE(mesh->Save(0, "crate.msh"));
    Mesh* saved = MeshCache::FindOrLoad("crate.msh", 0x1, 0);
    EXPECT_STREQ(saved->GetTextureName(0), "crate");
    EXPECT_STREQ(saved->GetTextureName(4), "crate");
    EXPECT_STREQ(saved->GetTextureName(2), "crew_skin");
}

// Without the editor's hook the material cache loads the file, and its maps
// land in the texture table.
class MeshMaterialCacheTest : public TextureTest {
protected:
    void SetUp() override { Open(); }
    void TearDown() override
    {
        // The meshes point into the material cache, so they are released before it is cleared.
        MeshCache::ReleaseAll();
        MaterialCache::Clear();
    }
};

TEST_F(MeshMaterialCacheTest, MaterialsAndTheirMapsComeFromTheMeshFolder)
{
    std::filesystem::create_directories("Models");
    std::filesystem::create_directories("Textures/ship");
    WriteTga("Textures/ship/planks.tga", 4, 4, 24, [](int, int) { return std::vector<std::uint8_t>(3, 0x30); });
    // The map is named relative to the Textures folder and without an extension, while the
    // material file itself is looked for beside the mesh.
    WriteFileBytes("Models/hull.mtl", MaterialFileText({"#Basic Material Properties", "{",
                                                        "\tDIFFUSE_MAP = ship\\planks;", "}"}));
    WriteMeshFixture("Models/ship.msh", MakeShip());
    Mesh* mesh = MeshCache::FindOrLoad("Models\\ship.msh", 0x3, 2);
    Material* hull = mesh->GetObjectMaterial(0);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->name, "Models\\hull.mtl");
    EXPECT_EQ(hull, MaterialCache::GetOrLoad("Models\\hull.mtl"));
    EXPECT_EQ(mesh->GetObjectMaterial(4), hull);
    ASSERT_GE(hull->GetDiffuseTexture(), 0);
    EXPECT_EQ(GetTextureWidth(hull->GetDiffuseTexture()), 4u);
    // Finding the texture by its path gives the same index, so the map was entered in the table
    // under that name.
    EXPECT_EQ(rdFindTexture(".\\Textures\\ship\\planks"), hull->GetDiffuseTexture());
    // crew_skin.mtl does not exist: the fallback material, under its own name.
    Material* crew = mesh->GetObjectMaterial(2);
    ASSERT_NE(crew, nullptr);
    EXPECT_EQ(crew->name, "Models\\crew_skin.mtl");
    EXPECT_EQ(crew->GetDiffuseTexture(), -1);
    // Hull was asked for three times, by objects 0 and 4 and by the direct call above, yet counts
    // once. The fallback for the crew is cached under its own name and makes the second entry.
    EXPECT_EQ(MaterialCache::GetCount(), 2);
}

} // namespace
