// The 3D view's face pick of one Shift-drag move over 100,000 triangles in
// 50 objects of 40 projections each, all facing the camera one behind the
// other, against the same ray-plane and in-triangle tests over one flat
// array of the same triangles in world space, in one run. The redraw that
// follows a pick is left out (the preview is not ready).
#include "EditorResources.h"
#include "LastingScene.h"
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/WindowLayout.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/scene/SceneRenderer.h"
#include "foundation/Matrix4.h"
#include "foundation/RayTests.h"
#include "foundation/Triangle.h"
#include "platform/d3d8/recording/RecordingBackend.h"
#include "platform/mfc/Resources.h"
#include "render/Material.h"
#include "render/MaterialForTexture.h"
#include "render/Mesh.h"
#include "render/MeshCache.h"
#include "render/ViewFrustum.h"
#include "testing/BenchmarkRatio.h"
#include "testing/MeshFixture.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <deque>
#include <vector>

namespace {

// 50 objects of 2,000 triangles give the 100,000 that both benchmarks test per iteration and that
// SetItemsProcessed reports.
constexpr int kObjects = 50;
constexpr int kProjectionsPerObject = 40;
// The grid has 51 * 21 = 1,071 vertices, so its highest index, 1,070, fits the 16-bit triangle
// indices. A finer grid must stay below 65,536 vertices.
constexpr int kQuadsAcross = 50, kQuadsDown = 20; // 2,000 triangles per object
constexpr int kTrianglesPerObject = 2 * kQuadsAcross * kQuadsDown;
// Half the grid's width and height: x and y both run from -40 to 40.
constexpr float kSide = 40.0f;

Material g_pickMaterial;
Material* PickMaterial(const char*)
{
    // The texture name is ignored, so every texture asked for through the hook gets this one
    // static material.
    return &g_pickMaterial;
}

// One object: a grid on the plane z, its triangles facing the camera.
struct PickObject {
    // Three floats per vertex. The scene records keep raw pointers into these four vectors, so
    // none of them may grow or shrink once Scene::Open has filled the records.
    std::vector<float> positions;
    std::vector<std::uint16_t> triangles;
    std::vector<FaceRecord> faces;
    std::vector<ProjectionRecord> projections;

    explicit PickObject(float z)
    {
        // Vertices go in row by row, so the one at column x and row y has index y * 51 + x. The
        // triangle loop below relies on that order.
        for (int y = 0; y <= kQuadsDown; ++y)
            for (int x = 0; x <= kQuadsAcross; ++x)
                positions.insert(positions.end(), {-kSide + 2 * kSide * x / kQuadsAcross,
                                                   -kSide + 2 * kSide * y / kQuadsDown, z});
        for (int y = 0; y < kQuadsDown; ++y)
            for (int x = 0; x < kQuadsAcross; ++x) {
                // For x = 0, y = 1, v is 51 and above is 102, which gives the triangles (51, 102,
                // 52) and (103, 52, 102). Both wind the same way, so their normals point to -z;
                // swapping two corners of one would turn it away from the camera.
                const auto v = static_cast<std::uint16_t>(y * (kQuadsAcross + 1) + x);
                const auto above = static_cast<std::uint16_t>(v + kQuadsAcross + 1);
                triangles.insert(triangles.end(), {v, above, static_cast<std::uint16_t>(v + 1)});
                triangles.insert(triangles.end(),
                                 {static_cast<std::uint16_t>(above + 1), static_cast<std::uint16_t>(v + 1), above});
            }
        faces.resize(kTrianglesPerObject);
        // 2000 / 40 = 50 triangles per projection, so projection 39 starts at triangle 1,950 and
        // ends with the last one. The counts must divide evenly, or the remaining triangles would
        // belong to no projection.
        constexpr int perProjection = kTrianglesPerObject / kProjectionsPerObject;
        for (int p = 0; p < kProjectionsPerObject; ++p) {
            ProjectionRecord& projection = projections.emplace_back();
            projection.firstTriangle = static_cast<std::uint16_t>(p * perProjection);
            projection.triangleCount = perProjection;
        }
    }
};

// Holds the world that both benchmarks pick from: the editor's own records for PickFace, and the
// flat array with the ray for the baseline. The backend is declared before the view, so it is
// constructed earlier and destroyed later.
struct Scene {
    TempDir dir;
    TempRegistry registry;
    RecordingBackend backend;
    C3DViewWindow view;
    // A deque does not move its elements when it grows at the end, so each object stays where it
    // was built.
    std::deque<PickObject> objects;
    std::vector<SceneObject> records;
    std::vector<Vector3> flat; // every triangle's corners in world space
    Vector3 eye, direction;

    // Builds everything in dependency order: resources and material hook, mesh and window, one
    // rendered frame, the records, then the ray. A false result means that the window could not be
    // set up or that the trial pick missed the expected object.
    bool Open()
    {
        TestApplication();
        SetResourceModule(&EditorResources());
        // The hook has to be in place before the mesh is loaded with its materials.
        SetMaterialForTextureHook(PickMaterial);
        // the opened mesh only has to be there: the scene records hold what is picked
        FixtureMesh fixture;
        fixture.objects = {MakeRigidObject("any", 3)};
        WriteMeshFixture("any.msh", fixture);
        g_editorCore.mesh = MeshCache::FindOrLoad("any.msh", kMeshLoadMaterials, 1);
        if (!g_editorCore.mesh || !view.CreateAtStart({0, 0, 646, 665, 1}) || !view.renderer)
            return false;
        view.backgroundPictureOn = 0;
        // The flag is up for this single frame. Left at 1, it would let the redraw after each pick
        // into the timing.
        g_editorCore.meshReady = 1;
        // This must come before view.worldMatrix is used for the flat corners and before the near
        // plane is read for the ray.
        view.RenderFrame(); // the camera's near plane and the world matrix
        g_editorCore.meshReady = 0;
        // Object 0 lies at z = 50 and object 49 at z = 1, so the nearest plane comes last in the
        // table and a search in table order keeps finding closer hits.
        for (int i = 0; i < kObjects; ++i)
            objects.emplace_back(static_cast<float>(kObjects - i));
        for (PickObject& o : objects) {
            SceneObject& r = records.emplace_back();
            r.flags = kObjectWithMaterialFlags;
            r.objectFlags = 4;
            r.positions = o.positions.data();
            r.vertexCount = static_cast<std::int32_t>(o.positions.size() / 3);
            r.triangles = o.triangles.data();
            r.faces = o.faces.data();
            r.faceCount = kTrianglesPerObject;
            r.projections = o.projections.data();
            r.projectionCount = kProjectionsPerObject;
            // Shared vertices are written out again for each triangle, so every three entries of
            // flat are one triangle, 300,000 entries in total.
            for (std::uint16_t index : o.triangles) {
                const float* p = &o.positions[3 * std::size_t{index}];
                Vector3& corner = flat.emplace_back();
                Matrix4TransformPoint(view.worldMatrix, {p[0], p[1], p[2]}, corner);
            }
        }
        // The address is taken only after the last emplace_back, because a growing vector moves
        // its elements.
        SceneObjectTable.records = records.data();
        SceneObjectTable.count = kObjects;
        SceneObjectTable.capacity = kObjects;

        CRect client;
        view.GetClientRect(&client);
        view.pickPoint = {client.Width() / 3, client.Height() / 3};
        Vector3 corner, across, up;
        rdGetNearPlaneRect(&corner, &across, &up);
        eye = view.renderer->GetCamera()->position;
        const float w = static_cast<float>(client.Width()), h = static_cast<float>(client.Height());
        // Client y grows downwards while the near plane's up vector points the other way, hence h
        // - y. With a height of 600 and y = 200, the point lies 400 / 600 of the way up from the
        // corner.
        const Vector3 through = corner + (static_cast<float>(view.pickPoint.x) / w) * across +
                                ((h - static_cast<float>(view.pickPoint.y)) / h) * up;
        Vector3Normalize(direction, through - eye);
        // A trial pick shows that the scene really is hit before anything is timed.
        view.PickFace(view.worldMatrix);
        return view.pickedObject == kObjects - 1; // the nearest plane
    }
};

void BM_PickFace(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    for (auto _ : state) {
        s.view.PickFace(s.view.worldMatrix);
        benchmark::DoNotOptimize(s.view.pickedTriangle);
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kTrianglesPerObject);
}
BENCHMARK(BM_PickFace)->Unit(benchmark::kMicrosecond);

void BM_FlatTriangleTests(benchmark::State& state)
{
    Scene& s = LastingScene(&Scene::Open);
    for (auto _ : state) {
        // Only hits nearer than this start value can be accepted. An index equal to flat.size()
        // stands for no hit.
        float best = 123456.0f;
        std::size_t picked = s.flat.size();
        for (std::size_t i = 0; i < s.flat.size(); i += 3) {
            const Vector3& a = s.flat[i];
            const Vector3& b = s.flat[i + 1];
            const Vector3& c = s.flat[i + 2];
            Vector3 normal = Vec3Cross(b - a, c - a);
            // A triangle without area has a zero normal, which cannot be scaled to length 1.
            if (Vec3Length(normal) != 0.0f)
                Vector3Normalize(normal, normal);
            Vector3 hit;
            float t = 0.0f;
            // The comparisons of t come before PointInTriangle, so the in-triangle test runs only
            // for hits in front of the eye that would beat the best so far. At equal t the earlier
            // triangle stays.
            if (IntersectRayPlane(s.eye, s.direction, a, normal, hit, t) && t > 0.0f && t < best &&
                PointInTriangle(a, b, c, normal, hit)) {
                best = t;
                picked = i;
            }
        }
        benchmark::DoNotOptimize(picked);
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kTrianglesPerObject);
}
BENCHMARK(BM_FlatTriangleTests)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatio(argc, argv, "pick_face_vs_flat_triangle_tests", "BM_PickFace",
                                  "BM_FlatTriangleTests", "<= 1.8");
}
