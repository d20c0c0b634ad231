#pragma once
#include "effects/animation/AnimationManager.h"
#include "effects/animation/KeyTransform.h"
#include "effects/animation/tests/ClipTestSupport.h"
#include "effects/particles/ParticleSystems.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/MeshFixture.h"
#include "testing/PsfFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// An object with one key: translation t, a turn about z, scale 1.
inline FixtureAniObject PosedObject(const std::string& name, std::int32_t parent, const Vector3& t, float angle = 0.0f)
{
    FixtureAniObject o;
    o.name = name;
    o.parent = parent;
    o.translations = {t};
    o.rotations = {{0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)}};
    return o;
}

inline FixtureAni AniOf(std::vector<FixtureAniObject> objects, std::int32_t lengthMs = 1000)
{
    FixtureAni ani;
    ani.objects = std::move(objects);
    ani.lengthMs = lengthMs;
    return ani;
}

inline Matrix4 TranslationMatrix(const Vector3& t)
{
    Matrix4 m;
    Matrix4Translation(m, t);
    return m;
}

// Clips and meshes from fixture files in a scratch folder, with a particle
// system file "Models/Particles/fire.psf"; no particle system outlives a test.
struct AnimationManagerTest : ClipTest {
    std::vector<std::unique_ptr<Mesh>> meshes;

    AnimationManagerTest()
    {
        DestroyAllParticleSystems();
        std::filesystem::create_directories("Models/Particles");
        PsfEmitterFixture emitter;
        emitter.params = DefaultPsfParams();
        WriteFileBytes("Models/Particles/fire.psf", MakePsfFileBytes({emitter}));
    }
    ~AnimationManagerTest() override { DestroyAllParticleSystems(); }

    static KeyframeAnimation* Clip(const std::string& file, const FixtureAni& ani)
    {
        WriteAniFixture(file, ani);
        return LoadAnimationClip(file.c_str(), 0);
    }
    Mesh* LoadMesh(const std::string& path, const FixtureMesh& mesh)
    {
        WriteMeshFixture(path, mesh);
        meshes.emplace_back(MeshCache::LoadNew(path.c_str(), 0, 0));
        return meshes.back().get();
    }
    // Textured objects of these names, each at the origin, named as nodes.
    Mesh* MeshOf(const std::string& path, const std::vector<std::string>& names, std::vector<std::string> bones = {})
    {
        FixtureMesh mesh;
        for (const std::string& name : names) {
            mesh.objects.push_back(MakeRigidObject(name, 3));
            mesh.nodeNames.push_back(name);
        }
        for (const std::string& bone : bones)
            mesh.nodeNames.push_back(bone);
        return LoadMesh(path, mesh);
    }

    // L x parent world, with the clip's own pose at that time.
    static Matrix4 Local(const AnimationClip& clip, int object, float time)
    {
        KeyTransform pose;
        clip.EvaluateObject(object, time, pose);
        Matrix4 m;
        pose.ToMatrix(m);
        return m;
    }
    static Matrix4 Product(const Matrix4& a, const Matrix4& b)
    {
        Matrix4 out;
        Matrix4Multiply(a, b, out);
        return out;
    }
};

inline void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << "element " << i;
}
