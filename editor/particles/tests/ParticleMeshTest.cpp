// Particle systems of the attachment points of an opened mesh.
#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/particles/EmitterRecord.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/ParticleSystems.h"
#include "testing/PsfFixture.h"

#include <filesystem>

namespace {

// Emitters live in a table outside the fixture, so the systems are destroyed both before and after
// each test. An emitter left over from another test could otherwise be found by its id here.
class ParticleMeshTest : public MeshSceneTest {
protected:
    ParticleMeshTest()
    {
        std::filesystem::create_directory("particles");
        core.particleFolder = "particles";
        DestroyAllParticleSystems();
    }
    ~ParticleMeshTest() override { DestroyAllParticleSystems(); }

    static FixtureMesh FireMesh()
    {
        // Object 0 becomes an attachment point, while "Wall" gives no row, so the tests expect
        // exactly one. The override pairs object index 0 with the system name "fire".
        FixtureMesh mesh = MeshOf({MakeRigidObject("PART_Fire", 3), ObjectWithFaceValues("Wall", {1})});
        mesh.overrides.emplace();
        mesh.overrides->push_back({0, "fire"});
        return mesh;
    }
};

TEST_F(ParticleMeshTest, OpeningLoadsEachPointsSystemAndReleasingStopsIt)
{
    PsfEmitterFixture a, b;
    a.params = b.params = DefaultPsfParams();
    b.id = 1;
    WriteFileBytes("particles/fire.psf", MakePsfFileBytes({a, b}));
    ASSERT_TRUE(Open("fire.msh", FireMesh()));
    ASSERT_EQ(AttachmentTable.count, 1);
    ParticleAttachment& row = AttachmentTable.records[0];
    EXPECT_EQ(row.particleSystemName, "fire");
    ASSERT_EQ(row.emitterCount, 2);
    EXPECT_EQ(row.flags, kAttachmentEnabled);

    const PropertyRecord record{kPropSpeed, 0, 1};
    const PropertyKey key{0.0f, 0, 0};
    const std::int32_t id = CreateEmitter(0.0f, DefaultEmitterParams(), &record, 1, &key, 1, nullptr, 0, nullptr);
    // Ties a running emitter to the row by its id, so that opening the next mesh has something to
    // stop.
    row.emitters[0]->emitterId = id;
    ASSERT_TRUE(Open("wall.msh", MeshOf({ObjectWithFaceValues("Wall", {1})})));
    // Stopping does not remove the emitter at once: it can still be found, but reports itself
    // stopped.
    ASSERT_NE(FindEmitter(id), nullptr);
    EXPECT_TRUE(FindEmitter(id)->IsStopped());
    EXPECT_EQ(AttachmentTable.count, 0);
}

TEST_F(ParticleMeshTest, NamingASystemStoresItInTheMesh)
{
    ASSERT_TRUE(Open("fire.msh", FireMesh()));
    ASSERT_EQ(AttachmentTable.count, 1);
    // SetObjectParticleSystem takes a row of the attachment table, GetTextureOverride an index of
    // a mesh object. The row supplies the second number.
    const int object = AttachmentTable.records[0].meshObjectIndex;
    core.SetObjectParticleSystem(0, "smoke\\thin");
    EXPECT_EQ(AttachmentTable.records[0].particleSystemName, "smoke\\thin");
    EXPECT_STREQ(core.mesh->GetTextureOverride(object), "smoke\\thin");
    // Null clears both places: the row's name becomes an empty string, and the mesh gives null for
    // the object.
    core.SetObjectParticleSystem(0, nullptr);
    EXPECT_EQ(AttachmentTable.records[0].particleSystemName, "");
    EXPECT_EQ(core.mesh->GetTextureOverride(object), nullptr);
}

} // namespace
