/*
 * Applies each restructuring edit twice to the same random object, once through the scene
 * functions and once through a literal model, and compares the two results as text. A seed builds
 * the object, an optional preparation adjusts its marks, and the model is copied from it before
 * either edit runs. The scene's random generator is seeded again ahead of both edits, so that they
 * draw the same numbers. A count of the seeds that changed something tells a real agreement from
 * one between two edits that did nothing.
 */
#include "editor/uv/ProjectionJoin.h"
#include "editor/uv/VertexBreak.h"
#include "editor/uv/VertexWeld.h"
#include "editor/uv/tests/LiteralRestructure.h"
#include "editor/uv/tests/RestructureObject.h"
#include "effects/scene/SceneRandom.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

// A random object of up to 200 triangles over vertices that often share a
// position, a normal and nearly a UV; some projections selected, some
// corners marked, skinned with every other seed.
std::unique_ptr<RestructureObject> RandomRestructureObject(unsigned seed)
{
    // The standard fixes the output of std::mt19937, and a plain modulo keeps the draws the same
    // on each library, which std::uniform_int_distribution does not promise. A failing seed
    // therefore reproduces the same object elsewhere.
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int vertexCount = 3 + below(120);
    // Between one place for all vertices and as many places as vertices, so seeds range from heavy
    // sharing to nearly none.
    const int placeCount = 1 + below(vertexCount);
    std::vector<Vector3> positions;
    std::vector<MeshTexCoord> uvs;
    for (int v = 0; v < vertexCount; ++v) {
        positions.push_back({static_cast<float>(below(placeCount)), 0, 0});
        // UVs lie on a grid of 0.004 by 0.003, which puts neighbours on both sides of the weld
        // tolerances in the table: two steps in u make 0.008, within 0.01, and three make 0.012,
        // beyond it. The braces also fix the order of the two draws.
        uvs.push_back({0.004f * static_cast<float>(below(8)), 0.003f * static_cast<float>(below(4))});
    }
    const int faceCount = 1 + below(200);
    std::vector<std::uint16_t> corners;
    for (int c = 0; c < 3 * faceCount; ++c)
        corners.push_back(static_cast<std::uint16_t>(below(vertexCount)));
    std::vector<int> sizes;
    for (int left = faceCount; left > 0;) {
        // The cap makes the sizes add up to faceCount exactly: with 70 triangles, draws of 50 and
        // 40 become 50 and 20.
        const int size = std::min(left, 1 + below(60));
        sizes.push_back(size);
        left -= size;
    }
    auto object = std::make_unique<RestructureObject>(positions, uvs, corners, sizes);
    // About a quarter of the normals are flipped, so vertices at one place can still differ by
    // normal.
    for (int v = 0; v < vertexCount; ++v)
        object->lod.normals[v] = {0, 0, below(4) == 0 ? -1.0f : 1.0f};
    for (int p = 0; p < object->record.projectionCount; ++p) {
        ProjectionRecord& projection = object->record.projections[p];
        projection.flags |= below(2) ? kProjectionSelected : 0;
        // Values from p + 1 are nonzero and differ between projections, so a record copied from
        // the wrong projection can be told apart.
        projection.normal[0] = projection.up[1] = projection.cylinderRect[2] = static_cast<float>(p + 1);
    }
    for (int c = 0; c < 3 * faceCount; ++c)
        if (below(3) == 0)
            object->MarkCorner(c / 3, c % 3);
    if (seed % 2) {
        std::vector<SkinRun> runs;
        // The first three runs may be empty, since the draw includes 0, and the fourth takes what
        // is left, so the counts add up to vertexCount. Drawing below left + 1 also avoids a
        // modulo by zero once no vertices remain.
        for (int influences = 1, left = vertexCount; influences <= 4; ++influences) {
            const int count = influences == 4 ? left : below(left + 1);
            runs.push_back({influences, count});
            left -= count;
        }
        object->Skin(runs);
    }
    return object;
}

// Keeps only the marked corners whose vertex has the place and normal of the first one's.
void MarkOnePlace(RestructureObject& object)
{
    const std::vector<int> marked = object.MarkedCorners();
    if (marked.empty())
        return;
    const MeshObjectLevel& lod = object.lod;
    const std::uint16_t first = object.record.triangles[marked.front()];
    for (int c : marked) {
        const std::uint16_t v = object.record.triangles[c];
        // Comparing x and the normal's z is enough here because the random objects vary in no
        // other component, and both hold small whole numbers that compare exactly.
        if (lod.positions[v].x != lod.positions[first].x || lod.normals[v].z != lod.normals[first].z)
            object.record.faces[c / 3].cornerMarks[c % 3] = 0;
    }
}

// Gives the create case something to work on: a seed without a marked triangle gets its middle one
// marked. With one triangle the index is 1 / 2 = 0, so it stays in range.
void MarkATriangle(RestructureObject& object)
{
    if (!HasMarkedTriangle(object.record))
        object.MarkTriangle(object.record.faceCount / 2);
}

// One edit in both forms. The two functions must perform the same steps with the same arguments,
// and prepare may be null when the random marks will do.
struct RestructureAgreementCase {
    const char* name;
    void (*prepare)(RestructureObject&);
    void (*fast)(SceneObject&, MeshObjectLevel&);
    void (*literal)(LiteralObject&);
    bool stops = false; // the edit is refused for every seed
};

const RestructureAgreementCase kRestructureAgreementCases[] = {
    {"break", nullptr, [](SceneObject& r, MeshObjectLevel& l) { BreakObjectVertices(r, l, false); },
     [](LiteralObject& o) { o.Break(false); }},
    {"break keeping the selection", nullptr, [](SceneObject& r, MeshObjectLevel& l) { BreakObjectVertices(r, l, true); },
     [](LiteralObject& o) { o.Break(true); }},
    {"merge stopped by another place", nullptr,
     [](SceneObject& r, MeshObjectLevel& l) { MergeObjectVertices(r, l); },
     [](LiteralObject& o) { o.Merge(); }, true},
    {"merge", MarkOnePlace, [](SceneObject& r, MeshObjectLevel& l) { MergeObjectVertices(r, l); },
     [](LiteralObject& o) { o.Merge(); }},
    {"weld", nullptr, [](SceneObject& r, MeshObjectLevel& l) { WeldObjectVertices(r, l, 0.01f); },
     [](LiteralObject& o) { o.Weld(0.01f); }},
    {"weld after a break", nullptr,
     [](SceneObject& r, MeshObjectLevel& l) {
         // Two edits in a row check that the state left by the first is also fit input for the
         // second; both sides must use the same flag and tolerance.
         BreakObjectVertices(r, l, true);
         WeldObjectVertices(r, l, 0.0045f);
     },
     [](LiteralObject& o) {
         o.Break(true);
         o.Weld(0.0045f);
     }},
    {"join", nullptr, [](SceneObject& r, MeshObjectLevel& l) { JoinObjectProjections(r, l); },
     [](LiteralObject& o) { o.Join(); }},
    {"create", MarkATriangle, [](SceneObject& r, MeshObjectLevel& l) { CreateObjectProjection(r, l); },
     [](LiteralObject& o) { o.Create(); }},
};

} // namespace

TEST(RestructureAgreementTest, OnePassEditsEqualTheVertexByVertexOnes)
{
    for (const RestructureAgreementCase& edit : kRestructureAgreementCases) {
        int changed = 0;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(edit.name) + " seed " + std::to_string(seed));
            std::unique_ptr<RestructureObject> object = RandomRestructureObject(seed);
            if (edit.prepare)
                edit.prepare(*object);
            // Copied after the preparation and before the fast edit, which works on the object in
            // place.
            LiteralObject expected = LiteralObject::Of(object->record, object->lod);
            const std::string before = expected.Text();
            SeedSceneRandom(seed);
            edit.literal(expected);
            changed += expected.Text() != before;
            // The literal edit may have drawn numbers, so the sequence has to restart here or the
            // two results could differ without an error in either.
            SeedSceneRandom(seed);
            edit.fast(object->record, object->lod);
            ASSERT_EQ(LiteralObject::Of(object->record, object->lod).Text(), expected.Text());
        }
        // Most seeds must change something, or the table would compare no-ops.
        if (edit.stops)
            EXPECT_EQ(changed, 0) << edit.name;
        else
            EXPECT_GT(changed, 20) << edit.name;
    }
}
