/*
 * Checks a cache that hands out mesh vertices moved by the part matrices of an animation instance,
 * and the block allocator for vertex arrays. The fixture builds one instance and updates it; tests
 * then request arrays and compare them with mesh vertices moved by hand. To see whether a later
 * request computes again, they overwrite the returned array and look at it afterwards. The
 * replaced operator new counts allocations for the whole program, which lets the last test demand
 * none for a repeated frame. The blocks outlive a test, so the block test frees the spare ones at
 * its start and end.
 */
#include "effects/animation/DeformedVertexCache.h"
#include "effects/animation/VertexBlocks.h"

#include "effects/animation/tests/AnimationManagerFixture.h"
#include "foundation/Bounds.h"
#include "testing/MathExpect.h"
#include "testing/SkinFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <new>

namespace {

// Atomic because operator new can be called from several threads; constant initialisation makes it
// usable by allocations that run before main.
std::atomic<long> g_allocations{0};

} // namespace

// Counts every allocation of the test program; the matching deletes free
// what malloc gave.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++g_allocations;
    // malloc(0) may return null without having failed, so a request for 0 bytes asks for 1 and
    // does not end in the throw.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    // The plain form must not return null, so failure has to leave by an exception.
    throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer), so every block the
// plain delete frees came from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Counted like the plain form, or a sort's temporary buffer would escape the zero-allocation
    // test.
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
// The size is not needed, since free finds the block by its pointer.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// Written by hand into a cached array: if it is still there after another request, that array was
// not computed again.
const Vector3 kSentinel{-7.0f, -7.0f, -7.0f};

// One instance of a mesh of "arm" (animated, moving) and "crate" (no node),
// with the vertex blocks and the cache emptied before and after.
struct DeformedVertexCacheTest : AnimationManagerTest {
    // The clip knows "root" and its child "arm" but no "crate", so the mesh has one object with a
    // node and one without. Update comes last because it needs what InitSingle set up, and the
    // tests request vertices of the pose it leaves.
    DeformedVertexCacheTest()
    {
        cache.Clear();
        FixtureMesh fixture;
        for (const char* name : {"arm", "crate"}) {
            fixture.objects.push_back(MakeRigidObject(name, 5));
            Matrix4Identity(fixture.objects.back().matrix);
            fixture.nodeNames.push_back(name);
        }
        mesh = LoadMesh("m.msh", fixture);
        clip = Clip("a.ani", AniOf({PosedObject("root", -1, {}), MovingObject("arm", 0, {0, 1000})}));
        manager.InitSingle(0.0f, 0, clip, mesh);
        Matrix4Identity(identity);
        manager.Update(0.5f, identity, 0);
    }
    // The body runs before the members are destroyed, so the cache is emptied while the manager
    // whose address is part of its keys still exists.
    ~DeformedVertexCacheTest() override { cache.Clear(); }

    Vector3* Positions(AnimationManager& instance, int object, std::uint32_t flags = kRequestPositions)
    {
        // Starts as null so that a request that delivers nothing can be told from one that does.
        // The result points into the cache's own array, which is why tests can plant values
        // through it.
        Vector3* out = nullptr;
        cache.GetObjectVertices(instance, 0, object, 0, flags, &out, nullptr, nullptr, nullptr);
        return out;
    }
    Vector3* Normals(int object, std::uint32_t flags)
    {
        Vector3* out = nullptr;
        cache.GetObjectVertices(manager, 0, object, 0, flags, nullptr, &out, nullptr, nullptr);
        return out;
    }
    // The mesh's vertex v moved by the matrix.
    Vector3 Moved(int object, int v, const Matrix4& m) const
    {
        // Computed from the mesh's own positions, so the expected value stays right after a test
        // has overwritten the cached array.
        Vector3 out;
        Matrix4TransformPoint(m, mesh->GetPositions(0, object)[v], out);
        return out;
    }

    DeformedVertexCache cache;
    Mesh* mesh = nullptr;
    AnimationClip* clip = nullptr;
    AnimationManager manager{""};
    Matrix4 identity;
};

TEST_F(DeformedVertexCacheTest, AFrameComputesEachArrayOnceAndFollowsTheFrameStamp)
{
    Vector3* first = Positions(manager, 0);
    ASSERT_NE(first, nullptr);
    // Copied by value, so it stays this frame's matrix whatever a later update does.
    const Matrix4 arm = *manager.GetPartMatrix(0, 0, 1);
    EXPECT_TRUE(Vec3Near(first[3], Moved(0, 3, arm)));
    first[3] = kSentinel;
    EXPECT_EQ(Positions(manager, 0), first);
    EXPECT_TRUE(Vec3Equal(first[3], kSentinel)) << "recomputed";

    // Normals only: the positions stay as they are.
    Vector3* normals = Normals(0, kRequestNormals);
    ASSERT_NE(normals, nullptr);
    EXPECT_TRUE(Vec3Equal(first[3], kSentinel));

    // Bit 4 alone reaches the mesh routine, which leaves rigid normals be without bit 2.
    normals[0] = kSentinel;
    EXPECT_EQ(Normals(0, kRequestNormals | kRequestNormalize), normals);
    // The same four key values lead to the entry already in use, so this inspects it without
    // adding one; the count of 1 at the end confirms that.
    EXPECT_TRUE(cache.FindOrCreateEntry(&manager, mesh, 0, 0).normalsNormalised);
    EXPECT_EQ(Normals(0, kRequestNormals | kRequestNormalize), normals);
    EXPECT_TRUE(Vec3Equal(normals[0], kSentinel));

    // Another update moves the stamp: the same arrays, computed again.
    manager.Update(0.75f, identity, 0);
    // The entry keeps its memory across stamps, and the new computation overwrites the sentinel in
    // place.
    EXPECT_EQ(Positions(manager, 0), first);
    EXPECT_TRUE(Vec3Near(first[3], Moved(0, 3, *manager.GetPartMatrix(0, 0, 1))));
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST_F(DeformedVertexCacheTest, ABoxRequestComputesThisFramesPositionsFirst)
{
    // Fetched before the update, so the array holds the older pose when the box is requested. A
    // box taken from it as it stands would be the previous frame's.
    Vector3* positions = Positions(manager, 0);
    manager.Update(0.75f, identity, 0);
    Vector3 boxMin, boxMax;
    cache.GetObjectVertices(manager, 0, 0, 0, kRequestBox, nullptr, nullptr, &boxMin, &boxMax);
    Vector3 expectedMin, expectedMax;
    const Matrix4 arm = *manager.GetPartMatrix(0, 0, 1);
    std::vector<Vector3> moved;
    // Five is the vertex count the constructor passes to MakeRigidObject; the two must change
    // together.
    for (int v = 0; v < 5; ++v)
        moved.push_back(Moved(0, v, arm));
    ComputeBoundingBox(moved.data(), 5, expectedMin, expectedMax);
    EXPECT_TRUE(Vec3Near(boxMin, expectedMin));
    EXPECT_TRUE(Vec3Near(boxMax, expectedMax));
    // Positions were not among the flags, yet the box request has refreshed the array.
    EXPECT_TRUE(Vec3Near(positions[4], moved[4]));

    // A later box of the same frame is the stored one.
    positions[0] = {1e6f, 1e6f, 1e6f};
    // A box computed again from this array would reach 1e6, so an unchanged maximum shows that the
    // stored box was returned.
    Vector3 againMin, againMax;
    cache.GetObjectVertices(manager, 0, 0, 0, kRequestPositions | kRequestBox, nullptr, nullptr, &againMin, &againMax);
    EXPECT_TRUE(Vec3Near(againMax, expectedMax));

    // The instance's box holds both textured objects.
    Vector3 crateMin, crateMax, instanceMin, instanceMax;
    cache.GetObjectVertices(manager, 0, 1, 0, kRequestBox, nullptr, nullptr, &crateMin, &crateMax);
    GetAnimationManagerBounds(manager, instanceMin, instanceMax);
    EXPECT_TRUE(Vec3Near(instanceMin, {std::min(expectedMin.x, crateMin.x), std::min(expectedMin.y, crateMin.y),
                                       std::min(expectedMin.z, crateMin.z)}));
    EXPECT_TRUE(Vec3Near(instanceMax, {std::max(expectedMax.x, crateMax.x), std::max(expectedMax.y, crateMax.y),
                                       std::max(expectedMax.z, crateMax.z)}));
}

TEST_F(DeformedVertexCacheTest, APartWithoutNodeFollowsTheRoot)
{
    const Matrix4 world = TranslationMatrix({5, 0, 0});
    // The constructor's identity would hide a missing root transform; a shift of 5 along x makes
    // it visible.
    manager.Update(0.5f, world, 0);
    const Vector3* crate = Positions(manager, 1);
    EXPECT_TRUE(Vec3Near(crate[2], Moved(1, 2, world)));
}

TEST_F(DeformedVertexCacheTest, TwoInstancesOfOneMeshHaveTwoEntries)
{
    AnimationManager other("");
    other.InitSingle(0.0f, 0, clip, mesh);
    other.Update(0.0f, identity, 0);
    EXPECT_NE(Positions(manager, 0), Positions(other, 0));
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_NE(DeformedVertexCache::HashKey(&manager, mesh, 0, 0), DeformedVertexCache::HashKey(&other, mesh, 0, 0));
    // Reset retires entries without discarding them: both move to the free list, ready for reuse.
    cache.Reset();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(cache.GetFreeCount(), 2u);
}

TEST_F(DeformedVertexCacheTest, SkinnedSlotsFollowTheirBonesOrTheRoot)
{
    // Vertex 0 on Bone0 (animated), vertex 1 on Bone1 (no node), vertex 2 half each.
    const std::vector<Vector3> at = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Bone numbers in the weights start at 1: 1 stands for Bone0 and 2 for Bone1. The mesh is
    // declared before the instance that uses it and so is destroyed after it.
    auto skinned = LoadFixtureMesh("s.msh", {MakeFixtureObject("skin", at, {{{0, 1, 2}}},
                                                               {{{1, 1.0f}}, {{2, 1.0f}}, {{1, 0.5f}, {2, 0.5f}}})},
                                   2);
    AnimationClip* bones = Clip("b.ani", AniOf({PosedObject("Bone0", -1, {0, 3, 0})}));
    AnimationManager instance("");
    instance.InitSingle(0.0f, 0, bones, skinned.get());
    instance.Update(0.0f, TranslationMatrix({10, 0, 0}), 0);
    const Vector3* out = Positions(instance, 0);
    // Bone0 adds (0, 3, 0) and the root adds (10, 0, 0). Vertex 2 at (0, 1, 0) becomes (10, 4, 0)
    // by Bone0 and (10, 1, 0) by the root alone, and the halves sum to (10, 2.5, 0).
    EXPECT_TRUE(Vec3Near(out[0], {10, 3, 0}, 1e-5f));
    EXPECT_TRUE(Vec3Near(out[1], {11, 0, 0}, 1e-5f));
    EXPECT_TRUE(Vec3Near(out[2], {10, 2.5f, 0}, 1e-5f));
}

TEST(VertexBlocksTest, LargeRequestsOpenBlocksThatWaitInTheSpareList)
{
    FreeSpareVertexBlocks();
    const VertexBlock* first = GetActiveVertexBlocks();
    ASSERT_EQ(first->end - first->begin, kFirstVertexBlockSize);
    AllocateVertices(250000);
    Vector3* big = AllocateVertices(100000);
    ASSERT_NE(GetActiveVertexBlocks(), first);
    EXPECT_EQ(GetActiveVertexBlocks()->end - GetActiveVertexBlocks()->begin, 200000);
    EXPECT_EQ(big, GetActiveVertexBlocks()->begin);
    // The open block has 100000 vertices left, one too few, so another opens with twice the
    // requested size: 200002.
    Vector3* small = AllocateVertices(100001);
    EXPECT_EQ(GetActiveVertexBlocks()->end - GetActiveVertexBlocks()->begin, 200002);
    EXPECT_EQ(small, GetActiveVertexBlocks()->begin);

    RewindVertexBlocks();
    EXPECT_EQ(GetActiveVertexBlocks(), first);
    EXPECT_EQ(first->current, first->begin);
    ASSERT_NE(GetSpareVertexBlocks(), nullptr);
    // Fills the first block completely, so the next request has to take a spare one.
    AllocateVertices(kFirstVertexBlockSize);
    // The spare blocks come back, the last rewound first, before a new one is made.
    EXPECT_EQ(AllocateVertices(100000), big);
    // A request that exactly uses up the remaining space still fits; the single vertex after it
    // moves on to the next block.
    EXPECT_EQ(AllocateVertices(100000), big + 100000);
    EXPECT_EQ(AllocateVertices(1), small);

    // Three blocks are active here, yet just the first stays, unlinked and rewound, as the next
    // request starting at its begin shows.
    FreeSpareVertexBlocks();
    EXPECT_EQ(GetActiveVertexBlocks(), first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(GetSpareVertexBlocks(), nullptr);
    EXPECT_EQ(AllocateVertices(kMinVertexBlockSize - 1), first->begin);
    FreeSpareVertexBlocks();
}

TEST_F(DeformedVertexCacheTest, AFrameLikeTheLastAllocatesNothing)
{
    auto frame = [&](float t) {
        cache.Reset();
        manager.Update(t, identity, 0);
        manager.UpdateParticles(t, 0.0f);
        for (int o = 0; o < mesh->GetObjectCount(); ++o) {
            cache.GetObjectVertices(manager, 0, o, 0, kRequestPositions | kRequestBox, nullptr, nullptr, nullptr,
                                    nullptr);
            cache.GetObjectVertices(manager, 0, o, 0, kRequestPositions | kRequestNormals | kRequestNormalize,
                                    nullptr, nullptr, nullptr, nullptr);
        }
    };
    // The first frame may allocate entries and blocks; the second must manage with what that one
    // left behind.
    frame(0.1f);
    // The counter is program-wide, so nothing else that allocates may stand between this read and
    // the one below.
    const long before = g_allocations;
    frame(0.2f);
    EXPECT_EQ(g_allocations - before, 0);
}

} // namespace
