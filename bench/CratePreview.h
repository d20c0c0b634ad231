#pragma once
// The 3D view's window on the OpenGL backend with a textured crate loaded,
// for the preview benchmarks: the files in a temporary folder, the settings
// in a registry store of its own.
#include "EditorResources.h"
#include "editor/app/EditorCore.h"
#include "editor/app/WindowLayout.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/scene/SceneRenderer.h"
#include "platform/d3d8/Backend.h"
#include "platform/mfc/Resources.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/TextureTable.h"
#include "testing/MeshFixture.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <cstdio>
#include <string>

inline Material& CrateMaterial()
{
    static Material material;
    return material;
}

// A checker picture of side x side pixels, 8-pixel squares.
inline void WriteCrateChecker(const char* path, int side)
{
    TgaFixture picture;
    picture.width = picture.height = static_cast<std::uint16_t>(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.pixels += ((x / 8 + y / 8) % 2) ? std::string("\x30\x60\xA0", 3) : std::string("\x20\x40\x70", 3);
    WriteFileBytes(path, MakeTgaFile(picture));
}

// A box of side 20, a face of two triangles on each side.
inline FixtureMeshObject CrateBox()
{
    FixtureMeshObject box = MakeRigidObject("crate", 8);
    box.positions = {{-10, -10, -10}, {-10, 10, -10}, {10, 10, -10}, {10, -10, -10},
                     {-10, -10, 10},  {-10, 10, 10},  {10, 10, 10},  {10, -10, 10}};
    box.faces = {{{0, 1, 2}}, {{0, 2, 3}}, {{7, 6, 5}}, {{7, 5, 4}}, {{4, 5, 1}}, {{4, 1, 0}},
                 {{3, 2, 6}}, {{3, 6, 7}}, {{1, 5, 6}}, {{1, 6, 2}}, {{4, 0, 3}}, {{4, 3, 7}}};
    box.faceValues.assign(box.faces.size(), 0);
    return box;
}

struct CratePreview {
    TempDir dir;
    TempRegistry registry;
    C3DViewWindow view;

    // The window placed by `layout` (outer rectangle), the crate opened in it.
    bool Open(const WindowLayout& layout)
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        std::string error;
        if (!InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        SetMaterialForTextureHook([](const char*) { return &CrateMaterial(); });
        WriteCrateChecker("crate.tga", 64);
        FixtureMesh fixture;
        fixture.objects = {CrateBox()};
        WriteMeshFixture("crate.msh", fixture);
        if (!view.CreateAtStart(layout) || !view.renderer || !view.renderer->deviceReady)
            return false;
        CrateMaterial().diffuseTexture = rdLoadTexture("crate", 0, 0, -1);
        g_editorCore.mesh = MeshCache::FindOrLoad("crate.msh", kMeshLoadMaterials, 1);
        g_editorCore.meshReady = 1;
        view.backgroundPictureOn = 0;
        return g_editorCore.mesh != nullptr;
    }
};
