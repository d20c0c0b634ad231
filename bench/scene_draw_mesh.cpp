// A 50,000-triangle mesh of 8 objects and 8 materials, half of them with a
// specular pass, drawn by the scene renderer on the OpenGL backend (transform,
// lighting, base and specular passes). The baseline sends the same
// transformed, pre-lit triangles with one indexed batch per object.
#include "bench/GLSceneRenderer.h"
#include "effects/scene/SceneRenderer.h"
#include "platform/win32/Window.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/RenderDeviceStates.h"
#include "render/RenderDeviceStreams.h"
#include "render/RenderDeviceTexturePixels.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/TempDir.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 8;
// 126 * 26 = 3,276 vertices per object keep the indices within 16 bits, and 8 * 6,250 triangles
// make the 50,000 of the mesh.
constexpr int kColumns = 125; // quads per row
constexpr int kRows = 25;     // 6,250 triangles per object

std::array<Material, kObjects> g_materials;
// Materials are handed out in the order of the calls. MakePrelit takes g_materials[i] for object
// i, so the two sides use the same textures only when the objects ask in their own order.
int g_nextMaterial = 0;
Material* ObjectMaterial(const char*)
{
    return &g_materials[g_nextMaterial++ % kObjects];
}

// A grid of quads in the plane z = 0 facing the camera, its own place per object.
FixtureMeshObject GridObject(int index)
{
    // The ready-made object supplies the name and the remaining fields. Its geometry is cleared
    // and replaced by the grid.
    FixtureMeshObject object = MakeRigidObject("grid" + std::to_string(index), 4);
    object.positions.clear();
    object.normals.clear();
    object.texCoords.clear();
    object.tangentFrames.clear();
    object.faces.clear();
    // Objects stand in two rows of four, 20 units apart and 16 wide, so they do not overlap. Index
    // 5 gives left = -20 and top = 0.
    const float left = -40.0f + 20.0f * static_cast<float>(index % 4);
    const float top = 20.0f - 20.0f * static_cast<float>(index / 4);
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x) {
            object.positions.push_back({left + 16.0f * x / kColumns, top - 16.0f * y / kRows, 0});
            object.normals.push_back({0, 0, -1});
            object.texCoords.push_back({static_cast<float>(x) / 8, static_cast<float>(y) / 8});
            object.tangentFrames.push_back({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        }
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            // For x = 0, y = 1, v is 126 and below is 252, which gives the faces (126, 127, 252)
            // and (127, 253, 252). Rows run downwards here, and both faces wind the same way.
            const auto v = static_cast<std::uint16_t>(y * (kColumns + 1) + x);
            const auto below = static_cast<std::uint16_t>(v + kColumns + 1);
            object.faces.push_back({{v, static_cast<std::uint16_t>(v + 1), below}});
            object.faces.push_back({{static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(below + 1), below}});
        }
    // There is one value per face, so the size can be taken only after all faces are in.
    object.faceValues.assign(object.faces.size(), 0);
    return object;
}

// Fills an 8 x 8 texture with a gradient whose red start depends on the seed. The mask wraps red
// into a byte: seed 15 at x = 7 gives 712 & 255 = 200. Pixels are written only between lock and
// unlock.
TextureHandle MakeTexture(std::uint32_t seed)
{
    const TextureHandle t = rdCreateTexture(8, 8, 32, 0, kTextureColor, false, -1);
    rdLockTexture(t, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rdPutPixelRgb(t, x, y, (seed * 40 + x * 16) & 255, (y * 30) & 255, 128);
    rdUnlockTexture(t, 0);
    return t;
}

// One object's data ready to send, with 24 bytes per vertex: 12 for the position, 4 for the colour
// and 8 for the texture coordinates.
struct PrelitObject {
    std::vector<std::uint8_t> vertices; // XYZ | DIFFUSE | TEX1
    std::vector<MeshTriangle> faces;
    TextureHandle texture;
};

// The window is declared before the renderer that is created on it, so the renderer is destroyed
// first.
struct Scene {
    TempDir dir;
    HWND__ window = MakeHeadlessWindow(640, 640, 0, 0);
    std::unique_ptr<SceneRenderer> renderer;
    Mesh* mesh = nullptr;
    Matrix4 placement;
    std::vector<PrelitObject> prelit;

    bool Open()
    {
        renderer = OpenGLSceneRenderer(&window);
        if (!renderer)
            return false;
        for (int i = 0; i < kObjects; ++i) {
            Material& m = g_materials[i];
            // Diffuse textures use seeds 0 to 7 and gloss textures 8 to 15, so no two of them are
            // alike.
            m.diffuseTexture = MakeTexture(i);
            m.glossTexture = MakeTexture(i + 8);
            m.properties.ambientIntensity = 1;
            // Only odd-numbered materials have a specular intensity above zero, which makes four
            // of the eight.
            m.properties.specularIntensity = i % 2 ? 1.0f : 0.0f;
            m.properties.specularPower = 8;
        }
        // The load below asks for materials, so the hook must be set first.
        SetMaterialForTextureHook(ObjectMaterial);
        FixtureMesh fixture;
        for (int i = 0; i < kObjects; ++i)
            fixture.objects.push_back(GridObject(i));
        WriteMeshFixture("bench.msh", fixture);
        mesh = MeshCache::FindOrLoad("bench.msh", kMeshLoadMaterials, 1);
        Matrix4Identity(placement);
        renderer->lightPosition = {0, 0, -40};
        MakePrelit();
        return mesh != nullptr;
    }

    // What the renderer's first frame computed for each object, kept.
    void MakePrelit()
    {
        for (int i = 0; i < kObjects; ++i) {
            const int n = mesh->GetVertexCount(0, i);
            // A table of zeros sends every node to matrix 0, the single placement matrix passed
            // along with it.
            std::vector<std::int32_t> node(kObjects, 0);
            std::vector<Vector3> positions(n), normals(n);
            mesh->TransformObjectVertices(0, i, node.data(), &placement, positions.data(), normals.data(), 7);
            PrelitObject object;
            object.texture = g_materials[i].diffuseTexture;
            object.faces.assign(mesh->GetFaces(0, i), mesh->GetFaces(0, i) + mesh->Object(0, i).faceCount);
            const MeshTexCoord* uv = mesh->GetTexCoords(0, i);
            for (int v = 0; v < n; ++v) {
                // A constant mid-grey stands in for the lighting result, so the baseline does no
                // lighting work of its own.
                const std::uint32_t colour = 0x00808080;
                std::uint8_t bytes[24];
                // The fields are copied byte by byte into the layout that the vertex format in
                // BM_PrelitObjects announces. Changing one means changing the other, and the
                // stride of 24 as well.
                std::memcpy(bytes, &positions[v], 12);
                std::memcpy(bytes + 12, &colour, 4);
                std::memcpy(bytes + 16, &uv[v], 8);
                object.vertices.insert(object.vertices.end(), bytes, bytes + 24);
            }
            prelit.push_back(std::move(object));
        }
    }
};

// Points at the scene on main's stack. It must be set before the benchmarks run and is valid only
// until main returns.
Scene* g_scene = nullptr;

void BM_SceneDrawMesh(benchmark::State& state)
{
    const int lod = 0;
    for (auto _ : state) {
        BeginSceneFrame();
        g_scene->renderer->DrawMesh(*g_scene->mesh, g_scene->placement, &lod);
        EndSceneFrame();
    }
}
BENCHMARK(BM_SceneDrawMesh)->Unit(benchmark::kMillisecond);

void BM_PrelitObjects(benchmark::State& state)
{
    for (auto _ : state) {
        BeginSceneFrame();
        rdSetVertexFormat(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 1536);
        // Stage 0 multiplies the texture by the vertex colour, and the disabled stage 1 ends the
        // chain. Blending with ONE and ZERO simply overwrites the target, so one pass per object
        // is enough.
        rdSetColorOp(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0);
        rdSetColorOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 1);
        rdSetAlphaOp(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, 0);
        rdSetBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
        for (const PrelitObject& object : g_scene->prelit) {
            rdSetTexture(object.texture, 0);
            // Each object sends 3,276 vertices and 6,250 * 3 = 18,750 indices.
            const auto vertices = static_cast<std::uint32_t>(object.vertices.size() / 24);
            const auto indices = static_cast<std::uint32_t>(3 * object.faces.size());
            rdBeginIndexedPrimitive(D3DPT_TRIANGLELIST, vertices, indices);
            rdEmitBytes(object.vertices.data(), static_cast<std::uint32_t>(object.vertices.size()));
            // The indices of all faces are read as one run from the first face on. This needs at
            // least one face and a MeshTriangle that holds nothing but its three indices.
            rdEmitIndices(object.faces[0].index, indices);
            rdEndPrimitive(false);
        }
        EndSceneFrame();
    }
}
BENCHMARK(BM_PrelitObjects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Scene scene;
    if (!scene.Open()) {
        // Without a scene a line for this ratio is still printed, and the exit code of 1 tells the
        // caller that nothing was measured.
        std::printf("RATIO scene_draw_mesh_vs_prelit unmeasured (target <= 2.0)\n");
        return 1;
    }
    g_scene = &scene;
    const int result = RunBenchmarksWithRatio(argc, argv, "scene_draw_mesh_vs_prelit", "BM_SceneDrawMesh",
                                              "BM_PrelitObjects", "<= 2.0");
    // The cached mesh is released and the hook cleared while the scene, with its renderer, still
    // exists.
    MeshCache::ReleaseAll();
    SetMaterialForTextureHook(nullptr);
    return result;
}
