#pragma once
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/tests/MeshSceneFixture.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/WindowStyles.h"
#include "testing/QtTestApplication.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

// The editor's core and UV windows over a mesh opened from a fixture file:
// "box" (projections of 2 and 1 triangles) and "lid" (1) share the texture
// "stone", "rock" (1, 1, 1) has "wood". Sorted, the records are
// 0 "  stone", 1 box, 2 lid, 3 "  wood", 4 rock.
class UvWindowTest : public MeshSceneTest {
protected:
    UvWindowTest() : MeshSceneTest(g_editorCore) {}

    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        MeshSceneTest::SetUp();
        image.CreateBitmap(128, 128);
    }
    void TearDown() override
    {
        g_objectWindow.DestroyWindow();
        g_projectionWindow.DestroyWindow();
        MeshSceneTest::TearDown();
        g_editorCore.textureFolder.clear();
        SetResourceModule(nullptr);
        g_objectWindow.scroll = {};
        g_objectWindow.recordCount = 0;
        g_projectionWindow.scroll = {};
        g_projectionWindow.chosenTriangle = g_projectionWindow.chosenRecord = -1;
        g_projectionWindow.vectorsDetected = 0;
        g_editorCore.meshChanged = 0;
    }

    // Opens the sample mesh; every triangle's corners get the UVs (0.1, 0.1),
    // (0.6, 0.1), (0.1, 0.6) and the current material the 128 x 128 image.
    void OpenSample()
    {
        const FixtureMesh mesh = MeshOf({ObjectWithFaceValues("box", {0, 0, 1}, "stone"),
                                         ObjectWithFaceValues("lid", {0}, "stone"),
                                         ObjectWithFaceValues("rock", {0, 1, 2}, "wood")});
        ASSERT_TRUE(Open("sample.msh", mesh));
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
    // The hidden marker drawn with its top left corner at (x, y): its red
    // stroke covers the pixel 12 right and 3 down.
    static bool ShowsHiddenMarker(const QImage& shot, int x, int y)
    {
        return Pixel(shot, x + 12, y + 3) == RGB(0xD2, 0x3F, 0x36);
    }
    static int ClientWidth(const CWnd& window)
    {
        CRect client;
        window.GetClientRect(&client);
        return client.Width();
    }

    CBitmap image;
};
