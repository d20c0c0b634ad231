/*
 * Checks how the renderer turns its list of records into device draws: the states and textures of
 * each pass, the joining of records into runs, and the cutting of runs and oversized records to
 * the buffer sizes. Tests add records made from quad strips, run a pass, then inspect the captured
 * draws and the call log. Strips get different z values so that a draw can be traced to its
 * record. Ambient and light colours start at 0, so self-illumination alone colours the vertices
 * unless a test turns the light on. BeginFrame empties the captured draws but leaves the records
 * in the list.
 */
#include "effects/scene/tests/SceneFixture.h"

#include "render/RenderDeviceState.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

class DrawListTest : public SceneRendererTest {
protected:
    void SetUp() override
    {
        Open();
        renderer->ambientColour.red = renderer->ambientColour.green = renderer->ambientColour.blue = 0.0f;
        renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = 0.0f;
    }

    static TextureHandle NewTexture() { return rdCreateTexture(4, 4, 32, 0, kTextureColorAlpha, false, -1); }

    // A key holds the three x, y pairs and the z of the first corner, which is enough because a
    // strip lies in one z plane. The multiset keeps duplicates, so a triangle drawn twice or left
    // out shows up as a difference.
    static void AddTriangles(std::multiset<Triangle>& triangles, const TestPart& part)
    {
        for (const MeshTriangle& f : part.faces) {
            Triangle tri{};
            for (int k = 0; k < 3; ++k) {
                tri[2 * k] = part.positions[f.index[k]].x;
                tri[2 * k + 1] = part.positions[f.index[k]].y;
            }
            tri[6] = part.positions[f.index[0]].z;
            triangles.insert(tri);
        }
    }
    std::vector<std::string> VertexLocks()
    {
        std::vector<std::string> flags;
        // Only locks whose first logged argument starts with "vb" count, which leaves out those of
        // other buffers.
        for (const CallRecord* call : Log().Find("Lock"))
            if (call->args[0].rfind("vb", 0) == 0)
                flags.push_back(call->args[3]);
        return flags;
    }
};

TEST_F(DrawListTest, BasePassBlendsAlphaMaterialsAndDrawsOthersOpaque)
{
    const TextureHandle blendedTexture = NewTexture();
    const TextureHandle opaqueTexture = NewTexture();
    Material& blended = NewMaterial(blendedTexture);
    blended.alphaBlended = true;
    blended.properties.selfIllumination.red = 1.0f;
    Material& opaque = NewMaterial(opaqueTexture);
    opaque.properties.selfIllumination.blue = 0.5f;
    TestPart a = QuadStrip(1, 10), b = QuadStrip(2, 20);
    AddRecord(a, blended);
    AddRecord(b, opaque);
    BeginFrame();
    renderer->RenderDrawList();
    ASSERT_EQ(draws.size(), 2u);
    // Red 1.0 gives FF, and blue 0.5 gives 127.5, cut to 7F. The alpha byte stays 0, so the
    // blended draw has to take its alpha from the first argument alone; multiplying by the vertex
    // alpha would make it invisible. A strip of n quads has 2n triangles, hence 2 and 4.
    const struct {
        DWORD blend, source, dest, alphaOp;
        TextureHandle texture;
        std::uint32_t colour;
        std::size_t triangles;
    } expected[] = {
        {TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, blendedTexture, 0x00FF0000, 2},
        {FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, D3DTOP_DISABLE, opaqueTexture, 0x0000007F, 4},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CapturedDraw& d = draws[i];
        EXPECT_EQ(d.fvf, DWORD{D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1});
        EXPECT_EQ(d.alphaBlend, expected[i].blend);
        EXPECT_EQ(d.sourceBlend, expected[i].source);
        EXPECT_EQ(d.destBlend, expected[i].dest);
        EXPECT_EQ(d.colourOp[0], DWORD{D3DTOP_MODULATE});
        EXPECT_EQ(d.colourOp[1], DWORD{D3DTOP_DISABLE});
        EXPECT_EQ(d.alphaOp[0], expected[i].alphaOp);
        EXPECT_EQ(d.texture[0], TextureObject(expected[i].texture));
        EXPECT_EQ(d.TriangleCount(), expected[i].triangles);
        // The position fills bytes 0 to 11 of a vertex, the diffuse colour bytes 12 to 15, and the
        // texture coordinates start at 16.
        for (std::size_t c = 0; c < d.corners.size(); ++c) {
            EXPECT_EQ(d.Word(c, 12), expected[i].colour) << "the vertex alpha is 0";
            EXPECT_EQ(d.Float(c, 16), d.Position(c).x) << "the part's texture coordinates";
        }
    }
}

TEST_F(DrawListTest, SpecularPassAddsTheGlossMapForSpecularMaterialsOnly)
{
    const TextureHandle gloss = NewTexture();
    Material& shiny = NewMaterial(NewTexture());
    shiny.glossTexture = gloss;
    shiny.properties.specularIntensity = 1.0f;
    shiny.properties.specularPower = 4;
    Material& dull = NewMaterial(NewTexture());
    // A gloss map without specular intensity must not be enough to bring a material into the
    // specular pass.
    dull.glossTexture = NewTexture();
    Material& procedural = NewMaterial(NewTexture());
    procedural.proceduralShader = true;
    TestPart a = QuadStrip(1, 10), b = QuadStrip(1, 20), c = QuadStrip(1, 30);
    AddRecord(a, shiny);
    AddRecord(b, dull);
    AddRecord(c, procedural);
    renderer->lightColour.red = renderer->lightColour.green = renderer->lightColour.blue = 1.0f;
    // Light and viewer share one point straight in front of the middle of the quads, so the
    // highlight falls on the strip and its colours are not 0.
    renderer->lightPosition = {0.5f, 0.5f, 0};
    renderer->camera->position = {0.5f, 0.5f, 0};
    BeginFrame();
    renderer->RenderDrawList();
    ASSERT_EQ(draws.size(), 3u) << "base: shiny and dull; specular: shiny; the procedural one by neither";
    EXPECT_EQ(draws[0].Position(0).z, 10.0f);
    EXPECT_EQ(draws[1].Position(0).z, 20.0f);
    const CapturedDraw& s = draws[2];
    // A z of 10 identifies the shiny strip, drawn a second time. The ONE and ONE factors add the
    // gloss to what the base pass left in the target.
    EXPECT_EQ(s.Position(0).z, 10.0f);
    EXPECT_EQ(s.alphaBlend, DWORD{TRUE});
    EXPECT_EQ(s.sourceBlend, DWORD{D3DBLEND_ONE});
    EXPECT_EQ(s.destBlend, DWORD{D3DBLEND_ONE});
    EXPECT_EQ(s.alphaOp[0], DWORD{D3DTOP_DISABLE});
    EXPECT_EQ(s.texture[0], TextureObject(gloss));
    // Vertex (x, y) of a strip is vertex 2x + y.
    for (std::size_t k = 0; k < s.corners.size(); ++k) {
        // Corners come in index order, so the position is used to recover the vertex number: (1,
        // 0) is vertex 2. This works because the shiny record is the only one in the pass.
        const Vector3 p = s.Position(k);
        EXPECT_EQ(s.Word(k, 12), renderer->specularBuffer[static_cast<int>(2 * p.x + p.y)]) << k;
    }
    EXPECT_NE(s.Word(0, 12), 0u) << "lit from the front";
}

TEST_F(DrawListTest, RunsAreCutToWhatTheBuffersHold)
{
    // A strip of n quads has 2n + 2 vertices and 2n triangles. The first case needs 404 vertices
    // and gives 400 triangles in one draw, because all records of a case share a material. In the
    // last case a third record would bring 42,000 indices to 63,000, so it goes into a draw of its
    // own.
    const struct {
        const char* what;
        int records;
        int quads;       // per record
        int repeatFaces; // each face repeated, to use indices without vertices
        std::vector<int> trianglesPerDraw;
    } cases[] = {
        {"fits at once", 2, 100, 1, {400}},
        // 3000 vertices each: two fill 6000 of 8192; the third restarts the buffer.
        {"bigger than the free part", 3, 1499, 1, {2 * 2998, 2998}},
        // 7,000 faces each; two use 42,000 of the 49,152 indices.
        {"more indices than the index buffer", 3, 5, 700, {14000, 7000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the list; otherwise the records of the previous case would be drawn again.
        renderer->orderCount = 0;
        Material& m = NewMaterial(NewTexture());
        std::vector<TestPart> parts;
        std::multiset<Triangle> expected;
        for (int r = 0; r < c.records; ++r) {
            TestPart part = QuadStrip(c.quads, static_cast<float>(r + 1));
            std::vector<MeshTriangle> faces;
            for (int k = 0; k < c.repeatFaces; ++k)
                faces.insert(faces.end(), part.faces.begin(), part.faces.end());
            part.faces = faces;
            AddTriangles(expected, part);
            parts.push_back(std::move(part));
        }
        // Records are added only once the vector is complete, because its growth moves the parts
        // and changes their addresses.
        for (TestPart& part : parts)
            AddRecord(part, m);
        BeginFrame();
        renderer->RenderDrawList();
        std::vector<int> perDraw;
        for (const CapturedDraw& d : draws)
            perDraw.push_back(static_cast<int>(d.TriangleCount()));
        EXPECT_EQ(perDraw, c.trianglesPerDraw);
        // The triangle counts alone would miss a cut that draws one triangle twice and drops
        // another; comparing the full sets does not.
        EXPECT_EQ(DrawnTriangles(), expected);
    }
}

TEST_F(DrawListTest, ARunContinuesInTheFreePartAndRestartsWhenItsFirstRecordDoesNotFit)
{
    Material& m = NewMaterial(NewTexture());
    TestPart small = QuadStrip(1999, 1); // 4000 vertices
    AddRecord(small, m);
    BeginFrame();
    // The list is not emptied between the calls, so the same record is drawn three times, and
    // without a new BeginFrame the captured draws add up to 3.
    renderer->RenderDrawList();
    renderer->RenderDrawList(); // 8000 used
    renderer->RenderDrawList(); // does not fit the free 192: starts again
    // The first two locks carry the same flags, since each run goes into the free part. The third
    // needs 4000 vertices where 8192 - 8000 = 192 are left, so it restarts the buffer with
    // different flags.
    EXPECT_EQ(VertexLocks(), (std::vector<std::string>{"0x1800", "0x1800", "0x2800"}));
    EXPECT_EQ(draws.size(), 3u);
}

TEST_F(DrawListTest, RecordsLargerThanABufferAreDrawnInPiecesWithEachTriangleOnce)
{
    // One draw holds at most 8192 vertices and 16384 triangles, the latter being 49,152 indices
    // divided by 3. The first case is limited by vertices: 20,000 need three pieces. The second is
    // limited by indices: 8 faces repeated 2500 times are 20,000 triangles, which need two.
    const struct {
        const char* what;
        int quads;
        int repeatFaces;
        std::size_t draws;
    } cases[] = {
        {"20,000 vertices", 9999, 1, 3},
        {"20,000 triangles over 10 vertices", 4, 2500, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->orderCount = 0;
        Material& m = NewMaterial(NewTexture());
        TestPart part = QuadStrip(c.quads, 7);
        std::vector<MeshTriangle> faces;
        for (int k = 0; k < c.repeatFaces; ++k)
            faces.insert(faces.end(), part.faces.begin(), part.faces.end());
        part.faces = faces;
        AddRecord(part, m);
        BeginFrame();
        renderer->RenderDrawList();
        std::multiset<Triangle> expected;
        AddTriangles(expected, part);
        EXPECT_EQ(draws.size(), c.draws);
        for (const CapturedDraw& d : draws) {
            EXPECT_LE(d.vertexCount, 8192u);
            EXPECT_LE(d.TriangleCount(), 16384u);
            // In a strip the first texture coordinate equals x. A piece that copied positions and
            // texture coordinates from different vertices would break that equality.
            for (std::size_t k = 0; k < d.corners.size(); ++k)
                ASSERT_EQ(d.Float(k, 16), d.Position(k).x) << "vertices through the remap";
        }
        EXPECT_EQ(DrawnTriangles(), expected);
        EXPECT_EQ(Log().Count("DrawIndexedPrimitive"), c.draws) << "no draw refused";
    }
}

TEST_F(DrawListTest, FurtherPassesDrawFlatColourTextureProductAndWireframe)
{
    const TextureHandle diffuse = NewTexture();
    Material& lit = NewMaterial(diffuse);
    lit.properties.selfIllumination.red = 2.0f;
    lit.properties.selfIllumination.green = 0.5f;
    Material& illuminated = NewMaterial(NewTexture());
    illuminated.properties.lightIllumination = true;
    illuminated.properties.selfIllumination.red = 1.0f;
    Material& reflecting = NewMaterial(NewTexture());
    reflecting.properties.reflectionIntensity = 0.5f;
    reflecting.properties.lightReflection = true;
    TestPart a = QuadStrip(1, 1), b = QuadStrip(1, 2), c = QuadStrip(1, 3);
    AddRecord(a, lit);
    AddRecord(b, illuminated);
    AddRecord(c, reflecting);

    BeginFrame();
    renderer->DrawFlatColourPass();
    // All three materials take part. Red 2.0 is held at FF and green 0.5 gives 7F; the second
    // material comes out black although its self-illumination is red.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].fvf, DWORD{D3DFVF_XYZ | D3DFVF_DIFFUSE});
    EXPECT_EQ(draws[0].colourOp[0], DWORD{D3DTOP_SELECTARG2});
    EXPECT_EQ(draws[0].Word(0, 12), 0x00FF7F00u) << "clamped self-illumination";
    EXPECT_EQ(draws[1].Word(0, 12), 0x00000000u) << "LIGHT_ILLUMINATION draws black";

    BeginFrame();
    renderer->DrawTextureModulatePass();
    ASSERT_EQ(draws.size(), 2u) << "not the light-reflecting material";
    // Without a diffuse colour in the vertex, the texture coordinates start at byte 12 instead of
    // 16.
    EXPECT_EQ(draws[0].fvf, DWORD{D3DFVF_XYZ | D3DFVF_TEX1});
    // DESTCOLOR with ZERO multiplies the texture by what is already in the target, so this pass
    // depends on colour drawn before it.
    EXPECT_EQ(draws[0].sourceBlend, DWORD{D3DBLEND_DESTCOLOR});
    EXPECT_EQ(draws[0].destBlend, DWORD{D3DBLEND_ZERO});
    EXPECT_EQ(draws[0].texture[0], TextureObject(diffuse));
    EXPECT_EQ(draws[0].Float(2, 12), draws[0].Position(2).x);

    BeginFrame();
    renderer->DrawWireframePass();
    ASSERT_EQ(draws.size(), 3u);
    for (const CapturedDraw& d : draws) {
        EXPECT_EQ(d.fillMode, DWORD{D3DFILL_WIREFRAME});
        // Opaque white for all three records, whatever their material.
        EXPECT_EQ(d.Word(0, 12), 0xFFFFFFFFu);
    }
    // The fill mode is device state, so unless the pass puts it back, later passes would draw
    // lines too.
    EXPECT_EQ(g_renderDevice.renderStates[D3DRS_FILLMODE], DWORD{D3DFILL_SOLID});
}

} // namespace
