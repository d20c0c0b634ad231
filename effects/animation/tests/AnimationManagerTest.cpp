/*
 * Exercises AnimationManager on small clips and meshes that the fixture builds from literals. A
 * typical test loads clips and a mesh, hands them to Init or InitSingle, moves the time on with
 * Update, and reads nodes, matrices, particle pairs or materials back through getters. The
 * expected numbers rest on one layout: node 0 is the world, and the clips' objects follow from
 * node 1 in clip order. Node matrices are worked out on request against a frame stamp that Update
 * advances. Fatal errors arrive as FatalMessage exceptions, and log text is read after
 * CloseLogFiles.
 */
#include "effects/animation/tests/AnimationManagerFixture.h"

#include "effects/particles/PSystem.h"
#include "render/Material.h"

#include <gmock/gmock.h>

#include <cfloat>

namespace {

using ::testing::HasSubstr;

// A node's number is 1 plus the objects of the earlier clips plus the object's own index. For
// "foot", object 1 of the second clip, that is 1 + 2 + 1 = 4. Five objects and the world node make
// the six nodes expected below.
TEST_F(AnimationManagerTest, NodesAreNumberedInClipOrderWithParentsAcrossClips)
{
    AnimationClip* clips[] = {
        Clip("a.ani", AniOf({PosedObject("root", -1, {}), PosedObject("arm", 0, {})})),
        Clip("b.ani", AniOf({PosedObject("leg", -1, {}), PosedObject("foot", 0, {})})),
    };
    // "leg" hangs from "root" of the first clip through the listed parent name.
    FixtureAni third = AniOf({PosedObject("tail", -1, {})});
    third.listedNames = {"tail", "root"};
    // Index 1 lies past the clip's single object, so it picks "root" from the listed names. The
    // manager then has to find that name in another clip, which gives node 1 as the parent.
    third.objects[0].parent = 1;
    AnimationClip* all[] = {clips[0], clips[1], Clip("c.ani", third)};
    Mesh* mesh = MeshOf("m.msh", {"arm"});
    AnimationManager manager("");
    manager.Init(0.0f, 0, all, &mesh, 3, 1);

    EXPECT_EQ(manager.GetNodeCount(), 6);
    struct Case {
        int clip, object, node, parent;
    };
    // Parents are node numbers here, not object indices: a clip object with parent -1 hangs from
    // node 0, and foot's parent 0 inside its clip turns into node 3, the node of "leg".
    for (const Case c : {Case{0, 0, 1, 0}, Case{0, 1, 2, 1}, Case{1, 0, 3, 0}, Case{1, 1, 4, 3}, Case{2, 0, 5, 1}}) {
        EXPECT_EQ(manager.GetClipNode(c.clip, c.object), c.node) << c.clip << "/" << c.object;
        EXPECT_EQ(manager.GetNodeParent(c.node), c.parent) << c.node;
    }
    // The 9s show that the outputs are written on failure too, where they become -1. "FOOT" finds
    // "foot", so the search ignores case.
    int clip = 9, object = 9;
    EXPECT_TRUE(manager.FindObject("FOOT", clip, object));
    EXPECT_EQ(clip, 1);
    EXPECT_EQ(object, 1);
    EXPECT_FALSE(manager.FindObject("nobody", clip, object));
    EXPECT_EQ(clip, -1);
    EXPECT_EQ(object, -1);
    int node = 9;
    // The name is entered in the table first, so the lookup gets a real id and has to fail because
    // no node carries it.
    EXPECT_FALSE(manager.LookupNameId(ObjectNameTable().AddName("nobody"), node));
    EXPECT_EQ(node, -1);
    EXPECT_EQ(manager.GetFrameStamp(), 1u);
    EXPECT_EQ(manager.GetCurrentLod(), 0);
    EXPECT_EQ(manager.GetOwnerId(), -1);
    EXPECT_TRUE(manager.IsFirstUpdate());
    EXPECT_TRUE(manager.AreParticlesDone());
    EXPECT_EQ(manager.GetClipRange(1).mode, TimeRange::kEmpty);
    EXPECT_TRUE(Matrix4IsIdentity(*manager.GetWorldMatrix()));
}

TEST_F(AnimationManagerTest, BrokenHierarchiesAreFatal)
{
    FixtureAni orphan = AniOf({PosedObject("tail", -1, {})});
    // The clip has two objects but four listed names, so parents 2 and 3 mean "ghost" and "spook".
    // Neither is animated, and the message has to name both instead of stopping at the first.
    orphan.objects.push_back(PosedObject("fin", 3, {}));
    orphan.listedNames = {"tail", "fin", "ghost", "spook"};
    orphan.objects[0].parent = 2;
    struct Case {
        const char* what;
        FixtureAni second;
        std::string message;
    } cases[] = {
        {"a name twice", AniOf({PosedObject("arm", -1, {})}),
         "Object arm used 2 times in animation AnimationManager created from mesh file(s)m.msh,and animation file(s) "
         "a.ani,b.ani,"},
        {"parents nobody animates", orphan,
         "Have no animation for meshes\n(ghost,spook,) in AnimationManager created from mesh file(s)m.msh,and "
         "animation file(s) a.ani,b.ani,"},
    };
    Mesh* mesh = MeshOf("m.msh", {"arm"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationClip* clips[] = {Clip("a.ani", AniOf({PosedObject("root", -1, {}), PosedObject("arm", 0, {})})),
                                  Clip("b.ani", c.second)};
        {
            // The inner block ends the manager's life before DeleteCachedClips runs, so it does
            // not outlive the clips it was given.
            AnimationManager manager("");
            try {
                manager.Init(0.0f, 0, clips, &mesh, 2, 1);
                // ADD_FAILURE records the failure without leaving the function, so the cleanup and
                // the remaining case still run.
                ADD_FAILURE() << "no fatal error";
            } catch (const FatalMessage& e) {
                EXPECT_THAT(e.what(), HasSubstr(c.message));
            }
        }
        // Both cases write different contents under the name b.ani, so the cached clips have to go
        // before the next case loads its own.
        DeleteCachedClips();
    }
}

TEST_F(AnimationManagerTest, MeshPartsShareTheNodesOfClipObjectsOfTheirName)
{
    FixtureMesh fixture;
    for (const char* name : {"arm", "crate", "leg"}) {
        fixture.objects.push_back(MakeRigidObject(name, 3));
        fixture.nodeNames.push_back(name);
    }
    fixture.objects[0].matrix = TranslationMatrix({1, 2, 3});
    fixture.objects[2].flags |= kMeshHidden;
    // Four node names stand against three mesh objects. "Bone0" therefore has a name and a node
    // but no object matrix to take a bind matrix from.
    fixture.nodeNames.push_back("Bone0");
    Mesh* mesh = LoadMesh("m.msh", fixture);
    FixtureAni ani = AniOf({PosedObject("root", -1, {}), PosedObject("arm", 0, {}), PosedObject("Bone0", 0, {}),
                            PosedObject("leg", 0, {})});
    // Besides the hidden bit the clip sets 0x100. The state expected for this part below is put
    // together from the mesh's type bits and the hidden bit, with no term for 0x100.
    ani.objects[1].flags = kMeshHidden | 0x100;
    AnimationClip* clip = Clip("a.ani", ani);
    AnimationManager manager("");
    manager.InitSingle(0.0f, 0, clip, mesh);

    // The map goes from part index to node number. The clip lists root, arm, Bone0, leg as nodes 1
    // to 4, so part 2, "leg", maps to 4 and part 3, "Bone0", to 3. "crate" is not in the clip and
    // gets -1.
    const std::int32_t* map = manager.GetMeshNodeMap(0);
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], -1);
    EXPECT_EQ(map[2], 4);
    EXPECT_EQ(map[3], 3);
    ExpectMatrixNear(manager.GetNodeBind(2), TranslationMatrix({1, 2, 3}));
    EXPECT_TRUE(Matrix4IsIdentity(manager.GetNodeBind(3))); // a bone without an object matrix
    EXPECT_TRUE(Matrix4IsIdentity(manager.GetNodeBind(1)));

    // Part 1 has node -1, so the part getters must test for that before they index node data: they
    // answer with null or kNoNodeMaterialState.
    EXPECT_EQ(manager.GetPartMatrix(0, 1, 0), nullptr);
    EXPECT_EQ(manager.GetPartMatrix(0, 1, 1), nullptr);
    EXPECT_EQ(manager.ComputePartNode(0, 1, 1), nullptr);
    EXPECT_EQ(manager.GetPartMaterialState(0, 1), kNoNodeMaterialState);
    EXPECT_EQ(manager.GetPartMaterial(0, 1), nullptr);
    // Mesh type bits, plus the clip's hidden bit.
    EXPECT_EQ(manager.GetPartMaterialState(0, 0), kMeshRigid | kMeshTextured | kMeshHidden);
    // The mesh's own hidden bit is not the node's.
    EXPECT_EQ(manager.GetPartMaterialState(0, 2), kMeshRigid | kMeshTextured);
    // A node without mesh part keeps the clip's flags.
    EXPECT_EQ(manager.GetNodeFlags(1), kStaticObjectFlag);
    EXPECT_STREQ(manager.GetPartName(0, 3), "Bone0");
}

TEST_F(AnimationManagerTest, NodeMatricesFollowTheHierarchyAndSkinWithTheBindMatrix)
{
    FixtureMesh fixture;
    fixture.objects.push_back(MakeRigidObject("arm", 3));
    fixture.objects[0].matrix = TranslationMatrix({0, 0, -4});
    fixture.nodeNames = {"arm"};
    Mesh* mesh = LoadMesh("m.msh", fixture);
    FixtureAni ani = AniOf({PosedObject("root", -1, {10, 0, 0}, 0.5f), MovingObject("arm", 0, {0, 1000})});
    AnimationClip* clip = Clip("a.ani", ani);
    AnimationManager manager("");
    manager.InitSingle(0.0f, 0, clip, mesh);
    const Matrix4 world = TranslationMatrix({100, 0, 0});
    manager.Update(0.25f, world, 0);

    // The local matrix stands on the left and the parent's on the right, so a node's world matrix
    // is local * parent, starting from the world matrix handed to Update. Swapping the factors
    // gives another result as soon as a rotation or scale is involved.
    const Matrix4 root = Product(Local(*clip, 0, 0.25f), world);
    const Matrix4 arm = Product(Local(*clip, 1, 0.25f), root);
    ExpectMatrixNear(*manager.GetObjectMatrix(0, 0), root);
    ExpectMatrixNear(*manager.GetPartMatrix(0, 0, 0), arm);
    ExpectMatrixNear(manager.GetNodeWorld(0), world);
    ASSERT_NE(manager.ComputePartNode(0, 0, 1), nullptr);
    // With 1 as the last argument the part's matrix has the bind matrix multiplied in front, while
    // 0 gave the plain node matrix. The skin matrices are indexed by node, so arm's entry is
    // number 2 and holds the same product.
    ExpectMatrixNear(*manager.GetPartMatrix(0, 0, 1), Product(TranslationMatrix({0, 0, -4}), arm));
    ExpectMatrixNear(manager.GetSkinMatrices()[2], Product(TranslationMatrix({0, 0, -4}), arm));

    // The placement follows the update's world matrix.
    manager.SetPlacement(TranslationMatrix({0, 5, 0}), TranslationMatrix({0, 5, 7}));
    // Update's world gives the x of 100. The two placement matrices differ by {0, 0, 7}, and that
    // difference is what gets added; the y of 5 they share cancels out. No Update lies in between,
    // so SetPlacement must also make matrices that were already computed out of date.
    ExpectMatrixNear(*manager.GetObjectMatrix(0, 0), Product(Local(*clip, 0, 0.25f), TranslationMatrix({100, 0, 7})));
}

TEST_F(AnimationManagerTest, ANodeIsComputedOncePerFrameStampAndTheWrapRecomputesAll)
{
    AnimationClip* clip = Clip("a.ani", AniOf({MovingObject("root", -1, {0, 1000})}));
    Mesh* mesh = MeshOf("m.msh", {"root"});
    AnimationManager manager("");
    manager.InitSingle(0.0f, 0, clip, mesh);
    // Reading the matrix also marks the node as computed for stamp 1. The test needs this, because
    // the stamp comes round to 1 again below.
    const Matrix4 atZero = *manager.GetObjectMatrix(0, 0);
    ExpectMatrixNear(atZero, Local(*clip, 0, 0.0f));

    Matrix4 identity;
    Matrix4Identity(identity);
    manager.SetFrameStamp(0xFFFFFFFEu);
    manager.Update(0.5f, identity, 0);
    EXPECT_EQ(manager.GetFrameStamp(), 0xFFFFFFFFu);
    manager.Update(0.75f, identity, 0);
    // 0xFFFFFFFF + 1 would be 0, but the counter skips 0 and goes on at 1. That equals the stamp
    // the node got at the start, so without a reset at the wrap the node would pass for up to date
    // and keep its pose of time 0.
    EXPECT_EQ(manager.GetFrameStamp(), 1u);
    // Its stamp, 1 from before, no longer counts as this frame's.
    ExpectMatrixNear(*manager.GetObjectMatrix(0, 0), Local(*clip, 0, 0.75f));
}

TEST_F(AnimationManagerTest, ParticleEventsKeepOneSystemPerNode)
{
    AnimationClip* clip = Clip("a.ani", AniOf({PosedObject("root", -1, {}), PosedObject("arm", 0, {3, 4, 5})}));
    Mesh* mesh = MeshOf("m.msh", {"arm"});
    AnimationManager manager("");
    manager.InitSingle(0.0f, 0, clip, mesh);

    manager.StartParticleEvent(2, 0.0f, "fire", 0.0f);
    ASSERT_EQ(manager.GetParticlePairs().size(), 1u);
    const std::int32_t first = manager.GetParticlePairs()[0].system;
    ASSERT_NE(first, -1);
    // A system that can't be started still gets its pair, with -1 as the system.
    manager.StartParticleEvent(1, 0.0f, "missing", 0.0f);
    // A second start on node 2 replaces the system inside the existing pair. The pair keeps index
    // 0, the old system is destroyed and the new one gets another id.
    manager.StartParticleEvent(2, 0.0f, "fire", 0.0f);
    ASSERT_EQ(manager.GetParticlePairs().size(), 2u);
    EXPECT_EQ(manager.GetParticlePairs()[0].node, 2);
    const std::int32_t second = manager.GetParticlePairs()[0].system;
    EXPECT_NE(second, first);
    EXPECT_EQ(FindParticleSystem(first), nullptr);
    EXPECT_NE(FindParticleSystem(second), nullptr);
    EXPECT_EQ(manager.GetParticlePairs()[1].node, 1);
    EXPECT_EQ(manager.GetParticlePairs()[1].system, -1);

    // A name whose path would be cut is refused; nothing changes.
    manager.StartParticleEvent(2, 0.0f, std::string(239, 'f').c_str(), 0.0f);
    EXPECT_EQ(manager.GetParticlePairs()[0].system, second);
    // The log is closed first so that its text is in the file when it is read back.
    CloseLogFiles();
    EXPECT_THAT(ReadFileBytes("animation.log"), HasSubstr(std::string(239, 'f')));

    manager.StopParticles();
    EXPECT_TRUE(manager.GetParticlePairs().empty());
    EXPECT_EQ(FindParticleSystem(second), nullptr);
}

TEST_F(AnimationManagerTest, AttachmentPointsStartTheirSystemsAtInit)
{
    FixtureMesh fixture;
    fixture.objects = {MakeRigidObject("hull", 3), MakeDummyObject("part_fire"), MakeDummyObject("part_none")};
    fixture.nodeNames = {"hull", "part_fire", "part_none"};
    fixture.overrides.emplace();
    // The first number is the index of the mesh object, so 1 means "part_fire" and 2 means
    // "part_none". In the clip "part_fire" is the second object, hence node 2 in the resulting
    // pair.
    fixture.overrides->push_back({1, "fire"});
    fixture.overrides->push_back({2, "fire"});
    Mesh* mesh = LoadMesh("m.msh", fixture);
    // part_none has no node, so it starts nothing.
    AnimationClip* clip = Clip("a.ani", AniOf({PosedObject("hull", -1, {}), PosedObject("part_fire", 0, {1, 2, 3})}));
    AnimationManager manager("");
    manager.InitSingle(0.0f, 0, clip, mesh);
    ASSERT_EQ(manager.GetParticlePairs().size(), 1u);
    EXPECT_EQ(manager.GetParticlePairs()[0].node, 2);
    // The id is kept in a local because ReleaseAll empties the pairs, and the lookup afterwards
    // has to show that the system itself is gone.
    const std::int32_t system = manager.GetParticlePairs()[0].system;
    EXPECT_NE(FindParticleSystem(system), nullptr);
    manager.ReleaseAll();
    EXPECT_EQ(FindParticleSystem(system), nullptr);
    EXPECT_FALSE(manager.HasContent());
    EXPECT_STREQ(manager.GetDescription(), "Empty animation manager");
}

TEST_F(AnimationManagerTest, BoundsLengthsAndLevels)
{
    AnimationClip* clips[] = {Clip("a.ani", AniOf({PosedObject("root", -1, {1, 2, 3}), PosedObject("arm", 0, {0, 1, 0})})),
                              Clip("b.ani", AniOf({PosedObject("leg", -1, {})}, 500))};
    Mesh* meshArray[] = {MeshOf("m.msh", {"arm"}), MeshOf("n.msh", {"leg"})};
    AnimationManager manager("");
    float radius = 5.0f;
    Vector3 centre{1, 1, 1};
    // Without content the call fails and still overwrites both outputs with zero. The shortest
    // length starts at FLT_MAX, so the first real clip length is smaller.
    EXPECT_FALSE(manager.GetBoundingSphere(radius, centre));
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(manager.GetShortestClipLength(), FLT_MAX);
    EXPECT_EQ(manager.ChooseLod({0, 0, 0}, 1.0f), kNoMeshesLod);

    manager.Init(0.0f, 0, clips, meshArray, 2, 2);
    const float largest = std::max(meshArray[0]->GetBoundsRadius(), meshArray[1]->GetBoundsRadius());
    ASSERT_TRUE(manager.GetBoundingSphere(radius, centre));
    // Without a focus object the largest mesh radius is widened by 1.7: radii of 2 and 3 would
    // give 5.1. With a focus object the radius stays at the largest one and the centre moves to
    // that object.
    EXPECT_FLOAT_EQ(radius, largest * 1.7f);
    EXPECT_TRUE(manager.SetFocusObject("arm"));
    // A failed call keeps the earlier focus, as the centre shows: root's {1, 2, 3} plus arm's {0,
    // 1, 0} gives {1, 3, 3}, the position of "arm".
    EXPECT_FALSE(manager.SetFocusObject("nobody"));
    ASSERT_TRUE(manager.GetBoundingSphere(radius, centre));
    EXPECT_FLOAT_EQ(radius, largest);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 3.0f);
    EXPECT_FLOAT_EQ(centre.z, 3.0f);
    EXPECT_FLOAT_EQ(manager.GetShortestClipLength(), 0.5f);

    for (const std::uint32_t automatic : {5u, 0xFFFFFFFFu}) {
        // Going back to 3 in both rounds makes sure the -1 below comes from the value under test
        // and not from the round before. Both 5 and 0xFFFFFFFF select the automatic level.
        manager.SetLod(3);
        EXPECT_EQ(manager.GetLodSetting(), 3);
        EXPECT_EQ(manager.ChooseLod({0, 0, 0}, 1.0f), 3);
        manager.SetLod(automatic);
        EXPECT_EQ(manager.GetLodSetting(), -1);
    }
}

TEST_F(AnimationManagerTest, DescriptionsNameEveryMeshAndClip)
{
    AnimationClip* clips[] = {Clip("a.ani", AniOf({PosedObject("root", -1, {})})),
                              Clip("b.ani", AniOf({PosedObject("leg", -1, {})}))};
    Mesh* meshArray[] = {MeshOf("m.msh", {"root"}), MeshOf("n.msh", {"leg"})};
    AnimationManager manager("");
    EXPECT_STREQ(manager.GetDescription(), "Empty animation manager");
    manager.Init(0.0f, 0, clips, meshArray, 2, 2);
    // The match is exact, including the missing space before the first mesh name and the comma
    // after the last clip. The same text is part of the fatal messages and log entries that other
    // tests look for, so a change here reaches them too.
    EXPECT_STREQ(manager.GetDescription(),
                 "AnimationManager created from mesh file(s)m.msh,n.msh,and animation file(s) a.ani,b.ani,");
}

TEST_F(AnimationManagerTest, ReplacingAClipNeedsTheSameHierarchy)
{
    const std::vector<FixtureAniObject> pair = {PosedObject("root", -1, {}), PosedObject("arm", 0, {})};
    Mesh* mesh = MeshOf("m.msh", {"arm"});
    struct Case {
        const char* what;
        std::vector<FixtureAniObject> objects;
        // Null means the replacement has to succeed; otherwise this is a part of the expected
        // fatal message.
        const char* fatal;
    } cases[] = {
        {"same objects", pair, nullptr},
        {"another order", {PosedObject("arm", 1, {}), PosedObject("root", -1, {})},
         "a.ani and b.ani hold the same objects in another order"},
        {"one more", {PosedObject("root", -1, {}), PosedObject("arm", 0, {}), PosedObject("leg", 0, {})},
         "b.ani contains meshes witch isn't in a.ani\n(leg,)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureAni first = AniOf(pair);
        // The first clip hides "arm" and the replacement does not, so the state without the hidden
        // bit further down shows that the node flags were read again from the new clip.
        first.objects[1].flags = kMeshHidden;
        AnimationClip* clip = Clip("a.ani", first);
        AnimationClip* other = Clip("b.ani", AniOf(c.objects));
        auto manager = std::make_unique<AnimationManager>("");
        manager->InitSingle(0.0f, 0, clip, mesh);
        manager->StartParticleEvent(1, 0.0f, "fire", 0.0f);
        manager->Update(1.0f, *manager->GetWorldMatrix(), 0);
        // Replacing a clip by itself restarts the time and the first-update mark but keeps the
        // particle systems. The Update before it makes sure that mark is not simply left over from
        // InitSingle.
        manager->ReplaceClip(0, clip, 2.0f);
        EXPECT_EQ(manager->GetParticlePairs().size(), 1u);
        EXPECT_EQ(manager->GetStartTime(), 2.0f);
        EXPECT_TRUE(manager->IsFirstUpdate());
        try {
            manager->ReplaceClip(0, other, 3.0f);
            EXPECT_EQ(c.fatal, nullptr);
            EXPECT_EQ(manager->GetClip(0), other);
            EXPECT_EQ(manager->GetPartMaterialState(0, 0), kMeshRigid | kMeshTextured);
        } catch (const FatalMessage& e) {
            ASSERT_NE(c.fatal, nullptr) << e.what();
            EXPECT_THAT(e.what(), HasSubstr(c.fatal));
        }
        // This holds after the exception as well, so the systems are dropped before the
        // hierarchies are found to differ.
        EXPECT_TRUE(manager->GetParticlePairs().empty());
        manager.reset();
        DeleteCachedClips();
    }
}

TEST_F(AnimationManagerTest, MaterialChangesGoOnAfterAReplacedOverride)
{
    FixtureMesh fixture;
    fixture.objects = {MakeRigidObject("arm", 3), MakeRigidObject("leg", 3), MakeDummyObject("hook")};
    fixture.nodeNames = {"arm", "leg", "hook"};
    Mesh* mesh = LoadMesh("m.msh", fixture);
    AnimationClip* clip = Clip("a.ani", AniOf({PosedObject("arm", -1, {}), PosedObject("leg", 0, {}),
                                               PosedObject("hook", 0, {})}));
    // Declared before the manager, so the materials are destroyed after it and its override
    // pointers stay good for its whole life.
    Material red("red.mtl", 2), blue("blue.mtl", 2);
    AnimationManager manager("");
    manager.InitSingle(0.0f, 0, clip, mesh);
    manager.ApplyMaterialChanges({{&red, {"arm"}}, {&blue, {"ARM", "leg"}}});
    EXPECT_EQ(manager.GetPartMaterial(0, 0), &blue);
    EXPECT_EQ(manager.GetPartMaterial(0, 1), &blue);
    // "ARM" replaces the red override of "arm" instead of adding another, so two nodes are listed,
    // not three. "leg", which comes after it in the same list, still gets its material.
    EXPECT_EQ(manager.GetOverrideNodes().size(), 2u);

    // Not a textured object: logged, and the rest is skipped.
    manager.ApplyMaterialChanges({{&red, {"hook", "arm"}}});
    // "arm" follows the failing "hook" in the list, so red does not reach it.
    EXPECT_EQ(manager.GetPartMaterial(0, 0), &blue);
    EXPECT_EQ(manager.GetPartMaterial(0, 2), nullptr);
    CloseLogFiles();
    EXPECT_THAT(ReadFileBytes("animation.log"),
                HasSubstr("\nCan't change material in AnimationManager created from mesh file(s)m.msh,and animation "
                          "file(s) a.ani,(hook)"));
}

TEST_F(AnimationManagerTest, ChildrenFollowTheirParentNodeAndAreOwned)
{
    AnimationClip* parentClip = Clip("a.ani", AniOf({PosedObject("root", -1, {10, 0, 0}), PosedObject("hand", 0, {0, 2, 0})}));
    AnimationClip* childClip = Clip("b.ani", AniOf({PosedObject("sword", -1, {0, 0, 1})}));
    Mesh* mesh = MeshOf("m.msh", {"hand"});
    Mesh* sword = MeshOf("s.msh", {"sword"});
    AnimationManager parent("");
    parent.InitSingle(0.0f, 0, parentClip, mesh);
    // The children are allocated with new because attaching hands them to the parent. "free" is
    // deleted by hand once it is detached, while "child" is left to parent.ReleaseAll().
    auto* child = new AnimationManager("");
    child->InitSingle(0.0f, 0, childClip, sword);
    auto* free = new AnimationManager("");
    free->InitSingle(0.0f, 0, childClip, sword);
    parent.Update(2.0f, TranslationMatrix({0, 0, 0}), 0);
    parent.AttachAt(0, 1, child);
    parent.Attach(free);
    EXPECT_EQ(child->GetParent(), &parent);
    EXPECT_EQ(child->GetParentNode(), 2);
    EXPECT_EQ(free->GetParentNode(), 0);
    // Attaching sets the child's start time to the parent's current time, here the 2.0 of the last
    // Update.
    EXPECT_EQ(child->GetStartTime(), 2.0f);
    EXPECT_EQ(parent.GetChild(0), child);
    EXPECT_EQ(parent.GetChild(2), nullptr);
    EXPECT_EQ(parent.GetChild(-1), nullptr);

    parent.Update(2.5f, TranslationMatrix({0, 0, 0}), 0);
    // The parent's Update carries the child along: root {10, 0, 0} plus hand {0, 2, 0} plus sword
    // {0, 0, 1} gives {10, 2, 1}. The other child hangs from node 0 and sees just the world
    // matrix.
    ExpectMatrixNear(*child->GetObjectMatrix(0, 0), TranslationMatrix({10, 2, 1}));
    ExpectMatrixNear(*free->GetObjectMatrix(0, 0), TranslationMatrix({0, 0, 1}));

    // A child's level of detail is its parent's.
    parent.SetLod(2);
    EXPECT_EQ(child->ChooseLod({0, 0, 0}, 1.0f), 2);
    // Asking for the level does not store it: the child's current level is still 0.
    EXPECT_EQ(child->GetCurrentLod(), 0);

    // The clone gets children of its own on the same nodes, and the start time given here is
    // passed on to them.
    std::unique_ptr<AnimationManager> copy(parent.Clone(&parentClip, 4.0f));
    ASSERT_EQ(copy->GetChildCount(), 2);
    EXPECT_EQ(copy->GetChild(0)->GetParentNode(), 2);
    EXPECT_EQ(copy->GetChild(1)->GetParentNode(), 0);
    EXPECT_EQ(copy->GetChild(0)->GetStartTime(), 4.0f);

    // Detaching has to come before the delete, or the parent would keep a pointer to a destroyed
    // child.
    parent.Detach(free);
    EXPECT_FALSE(free->IsAttached());
    EXPECT_EQ(parent.GetChildCount(), 1);
    delete free;
    parent.ReleaseAll();
    EXPECT_EQ(parent.GetChildCount(), 0);
}

} // namespace
