#pragma once
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/MeshCalls.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "testing/MeshFixture.h"
#include "testing/QtTestApplication.h"
#include "testing/MaterialFixture.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The editor's core and UV windows over a mesh opened from a fixture file:
// "box" (projections of 2 and 1 triangles) and "lid" (1) share the texture
// "stone", "rock" (1, 1, 1) has "wood". Sorted, the records are
// 0 "  stone", 1 box, 2 lid, 3 "  wood", 4 rock.
class UvWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        SetMaterialForTextureHook(MaterialOfPath);
        image.CreateBitmap(128, 128);
        g_editorCore.textureFolder = "Textures";
        WriteDefaultMapTextures("Textures");
    }
    void TearDown() override
    {
        g_objectWindow.DestroyWindow();
        g_projectionWindow.DestroyWindow();
        g_editorCore.ReleaseMesh();
        g_editorCore.textureFolder.clear();
        SetMaterialForTextureHook(nullptr);
        SetResourceModule(nullptr);
        g_objectWindow.currentRow = 1;
        g_objectWindow.scroll = {};
        g_objectWindow.recordCount = 0;
        g_projectionWindow.scroll = {};
        g_projectionWindow.chosenTriangle = g_projectionWindow.chosenRecord = -1;
        g_projectionWindow.vectorsDetected = 0;
        g_editorCore.meshChanged = 0;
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

    static FixtureMeshObject ObjectWithFaceValues(const std::string& name, const std::vector<std::uint16_t>& values,
                                                  const std::string& texture)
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

    // Opens the sample mesh; every triangle's corners get the UVs (0.1, 0.1),
    // (0.6, 0.1), (0.1, 0.6) and the current material the 128 x 128 image.
    void OpenSample()
    {
        FixtureMesh mesh;
        mesh.objects = {ObjectWithFaceValues("box", {0, 0, 1}, "stone"), ObjectWithFaceValues("lid", {0}, "stone"),
                        ObjectWithFaceValues("rock", {0, 1, 2}, "wood")};
        const std::string file = (dir.Path() / "sample.msh").string();
        WriteMeshFixture(file, mesh);
        ASSERT_TRUE(g_editorCore.OpenFile(file.c_str()));
        ASSERT_EQ(SceneObjectTable.count, 5);
        for (int i = 0; i < SceneObjectTable.count; ++i) {
            SceneObject& record = SceneObjectTable.records[i];
            static const float corners[6] = {0.1f, 0.1f, 0.6f, 0.1f, 0.1f, 0.6f};
            for (int v = 0; v < record.vertexCount; ++v) {
                record.uvs[2 * v] = corners[2 * (v % 3)];
                record.uvs[2 * v + 1] = corners[2 * (v % 3) + 1];
            }
            if (record.material)
                record.material->currentImage = &image;
        }
        ASSERT_NE(g_currentMaterial, nullptr);
    }

    static constexpr DWORD kToolStyle = WS_CAPTION | WS_VSCROLL | WS_THICKFRAME | WS_VISIBLE;

    void CreateObjectWindow(int width, int height)
    {
        ASSERT_TRUE(g_objectWindow.CreateEx(0, "Objects", kToolStyle, 10, 10, width, height, nullptr));
    }
    void CreateProjectionWindow(int height)
    {
        ASSERT_TRUE(g_projectionWindow.CreateEx(0, "Projections", kToolStyle, 200, 10, 1, height, nullptr));
    }

    static QImage Grab(CWnd& window)
    {
        QApplication::processEvents();
        return window.GetWidget()->grab().toImage();
    }
    static COLORREF Pixel(const QImage& image, int x, int y) { return FromQColor(QColor(image.pixel(x, y))); }
    static int ClientWidth(const CWnd& window)
    {
        CRect client;
        window.GetClientRect(&client);
        return client.Width();
    }

    TempDir dir;
    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    CBitmap image;
};
