// The whole preview frame of a textured crate with one running emitter on the
// OpenGL backend: the frame drawn and presented, then the 3D view's paint of
// the presented image. The baseline clears, presents and paints a frame of
// the same size.
#include "EditorResources.h"
#include "LastingScene.h"
#include "editor/app/EditorCore.h"
#include "editor/app/WindowLayout.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/PlaybackClock.h"
#include "effects/particles/EmitterTable.h"
#include "effects/scene/SceneRenderer.h"
#include "platform/d3d8/Backend.h"
#include "platform/mfc/Resources.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/RenderDeviceFrame.h"
#include "render/TextureTable.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"
#include "testing/TgaFixture.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Material g_crateMaterial;
Material* CrateMaterial(const char*)
{
    return &g_crateMaterial;
}

void WriteChecker(const char* path, int side)
{
    TgaFixture picture;
    picture.width = picture.height = static_cast<std::uint16_t>(side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            picture.pixels += ((x / 8 + y / 8) % 2) ? std::string("\x30\x60\xA0", 3) : std::string("\x20\x40\x70", 3);
    WriteFileBytes(path, MakeTgaFile(picture));
}

// A box of side 20, a face of two triangles on each side.
FixtureMeshObject Crate()
{
    FixtureMeshObject box = MakeRigidObject("crate", 8);
    box.positions = {{-10, -10, -10}, {-10, 10, -10}, {10, 10, -10}, {10, -10, -10},
                     {-10, -10, 10},  {-10, 10, 10},  {10, 10, 10},  {10, -10, 10}};
    box.faces = {{{0, 1, 2}}, {{0, 2, 3}}, {{7, 6, 5}}, {{7, 5, 4}}, {{4, 5, 1}}, {{4, 1, 0}},
                 {{3, 2, 6}}, {{3, 6, 7}}, {{1, 5, 6}}, {{1, 6, 2}}, {{4, 0, 3}}, {{4, 3, 7}}};
    box.faceValues.assign(box.faces.size(), 0);
    return box;
}

struct Scene {
    TempDir dir;
    TempRegistry registry;
    C3DViewWindow view;
    EmitterParams params;
    PropertyRecord record{};
    PropertyKey key{};

    bool Open()
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        std::string error;
        if (!InstallDirect3DBackend(Direct3DBackend::OpenGL, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        SetMaterialForTextureHook(CrateMaterial);
        WriteChecker("crate.tga", 64);
        FixtureMesh fixture;
        fixture.objects = {Crate()};
        WriteMeshFixture("crate.msh", fixture);
        if (!view.CreateAtStart({0, 0, 646, 665, 1}) || !view.renderer || !view.renderer->deviceReady)
            return false;
        g_crateMaterial.diffuseTexture = rdLoadTexture("crate", 0, 0, -1);
        g_editorCore.mesh = MeshCache::FindOrLoad("crate.msh", kMeshLoadMaterials, 1);
        g_editorCore.meshReady = 1;
        view.backgroundPictureOn = 0;
        params.frequency = 20.0f;
        params.forward = {0, 1, 0};
        params.right = {1, 0, 0};
        params.up = {0, 0, 1};
        params.particleLife = 2.0f;
        const std::int32_t id = CreateEmitter(GetGlobalTime(), params, &record, 0, &key, 1, nullptr, 0, nullptr);
        SetEmitterPosition(id, {0, 0, 0});
        return g_editorCore.mesh != nullptr;
    }
};

void BM_PreviewFrame(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    for (auto _ : state) {
        s.view.RenderFrame();
        QApplication::processEvents(); // the paint of the presented image
    }
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond);

void BM_ClearPresentPaint(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    for (auto _ : state) {
        rdBeginFrame(-1);
        rdEndFrame();
        QApplication::processEvents();
    }
    (void)s;
}
BENCHMARK(BM_ClearPresentPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int result = RunBenchmarksWithRatio(argc, argv, "view_frame_vs_clear_present", "BM_PreviewFrame",
                                              "BM_ClearPresentPaint", "<= 3.0");
    // the window and the device go with the process, not with Qt's statics
    std::fflush(stdout);
    std::_Exit(result);
}
