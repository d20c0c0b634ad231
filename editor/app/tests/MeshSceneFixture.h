#pragma once
#include "editor/app/EditorCore.h"
#include "editor/app/MeshCalls.h"
#include "editor/app/SceneRecords.h"
#include "editor/uv/ObjectWindow.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "testing/MeshFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/MaterialFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A core in a fresh folder and registry; each textured object gets one
// runtime material per material file path, so objects of one texture share it.
// Fixtures of windows that read the editor's global core pass that one.
class MeshSceneTest : public ::testing::Test {
protected:
    MeshSceneTest() : core(ownCore_.emplace()) {}
    explicit MeshSceneTest(EditorCore& shared) : core(shared) {}

    void SetUp() override
    {
        SetMaterialForTextureHook(MaterialOfPath);
        core.textureFolder = "Textures";
        WriteDefaultMapTextures("Textures");
        // The material file of the "stone" texture, where a saved mesh looks for it.
        WriteFileBytes("stone.mtl", "");
    }

    void TearDown() override
    {
        core.ReleaseMesh();
        SetMaterialForTextureHook(nullptr);
        g_objectWindow.currentRow = 1;
    }

    static Material* MaterialOfPath(const char* path)
    {
        static std::map<std::string, std::unique_ptr<Material>> materials;
        std::unique_ptr<Material>& material = materials[path];
        if (!material) {
            material = std::make_unique<Material>();
            material->name = path;
        }
        return material.get();
    }

    // An object of one triangle per face value, each on its own three vertices.
    static FixtureMeshObject ObjectWithFaceValues(const std::string& name, const std::vector<std::uint16_t>& values,
                                                  const std::string& texture = "stone")
    {
        FixtureMeshObject object = MakeRigidObject(name, 3 * static_cast<int>(values.size()));
        object.textureName = texture;
        object.faces.clear();
        for (std::size_t f = 0; f < values.size(); ++f) {
            const auto v = static_cast<std::uint16_t>(3 * f);
            object.faces.push_back({{v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2)}});
        }
        object.faceValues = values;
        return object;
    }

    static FixtureMesh MeshOf(std::vector<FixtureMeshObject> objects)
    {
        FixtureMesh mesh;
        mesh.objects = std::move(objects);
        return mesh;
    }

    bool Open(const std::string& path, const FixtureMesh& mesh)
    {
        std::string file = path;
        std::replace(file.begin(), file.end(), '\\', '/');
        WriteMeshFixture(file, mesh);
        return core.OpenFile(path.c_str());
    }

    // The scene record of the mesh object of that name; fails the test when none.
    SceneObject& Record(const std::string& name)
    {
        for (int i = 0; i < SceneObjectTable.count; ++i)
            if (SceneObjectTable.records[i].name == name)
                return SceneObjectTable.records[i];
        ADD_FAILURE() << "no record " << name;
        return SceneObjectTable.records[0];
    }

    // A private copy of a file as the mesh reader sees it.
    static std::unique_ptr<Mesh> Reload(const std::string& path)
    {
        return std::unique_ptr<Mesh>(MeshCache::LoadNew(path.c_str(), kMeshLoadEditorData, 2));
    }

    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;

private:
    std::optional<EditorCore> ownCore_;

protected:
    EditorCore& core;
};
