/*
 * Draws text with an ID3DXFont on the recording device and judges it by the logged calls and by
 * the vertices left in the font's buffer, without comparing pictures. The fixture makes the font,
 * opens a scene and then clears the log, so a test counts only the calls of its own draws; a test
 * that draws more than once clears the log in between. The last two tests need no device: they
 * check which font file a face maps to and how the rasterizer sizes its glyphs.
 */
#include "RecordingFixture.h"

#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/d3dx/D3DXFont.h"
#include "platform/d3d8/d3dx/FontRasterizer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// The defaults give a 16-pixel line height, on which the expected heights in these tests rest. The
// caller owns the handle and must pass it to DeleteObject.
HFONT Arial(int height = 16, int width = 10, int weight = FW_NORMAL, DWORD italic = 0, const char* face = "Arial")
{
    return CreateFontA(height, width, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Screen pixels a drawn glyph covers, right and bottom exclusive.
struct Quad {
    float left, top, right, bottom;
};

class D3DXFontTest : public RecordingTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it provides the device and the log used below.
        RecordingTest::SetUp();
        gdi = Arial();
        ASSERT_EQ(D3DXCreateFont(device, gdi, &font), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Drops the calls made by creating the font and opening the scene, which would otherwise
        // be counted with the first draw.
        backend.Log().Clear();
    }

    void TearDown() override
    {
        // The font is released and the scene ended while the device still exists; the base class
        // comes last.
        SafeRelease(font);
        DeleteObject(gdi);
        device->EndScene();
        RecordingTest::TearDown();
    }

    // Returns the text height that DrawTextA reports. The rectangle is a copy, so nothing written
    // to it reaches the caller; a count of -1 means the text runs to its NUL.
    int Draw(const char* text, RECT rect, DWORD format = DT_NOCLIP, int count = -1)
    {
        return font->DrawTextA(text, count, &rect, format, 0xFFFFFFFF);
    }

    UINT DrawnPrimitives()
    {
        UINT n = 0;
        // Adds up the triangle counts of all DrawPrimitive calls since the log was last cleared,
        // so the sum holds even if a text is split over several calls. Argument 2 is the primitive
        // count.
        for (const CallRecord* r : backend.Log().Find("DrawPrimitive"))
            n += static_cast<UINT>(std::stoul(r->args[2]));
        return n;
    }

    // The glyph quads of the last DrawTextA, read from the font's vertex buffer.
    std::vector<Quad> DrawnQuads()
    {
        IDirect3DVertexBuffer8* vertices = nullptr;
        // The last vertex buffer in the device's list wins, so a test that makes a vertex buffer
        // of its own cannot rely on this method.
        for (IDirect3DResource8* r : Recording().Resources())
            if (r->GetType() == D3DRTYPE_VERTEXBUFFER)
                vertices = static_cast<IDirect3DVertexBuffer8*>(r);
        if (!vertices)
            return {};
        // This layout fixes the 28-byte stride used below: 16 bytes of position, 4 of colour and 8
        // of texture coordinates.
        EXPECT_EQ(vertices->Fvf(), D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        std::vector<Quad> quads;
        const std::byte* bytes = vertices->Store().Bytes().data();
        // Two triangles make a quad, so each quad takes six vertices, read from the start of the
        // buffer. The log must have been cleared before the draw, or older triangles would raise
        // the count.
        for (UINT q = 0; q < DrawnPrimitives() / 2; ++q) {
            float first[2], fifth[2];
            // Vertex 0 is the top left corner and vertex 4 the bottom right one. For the second
            // quad (q = 1) they lie at bytes 168 and 280.
            std::memcpy(first, bytes + (q * 6) * 28, sizeof first);
            std::memcpy(fifth, bytes + (q * 6 + 4) * 28, sizeof fifth);
            // Direct3D 8 puts pixel centres on whole coordinates, so the vertices sit half a pixel
            // up and left: 99.5 stands for the pixel edge 100.
            quads.push_back({first[0] + 0.5f, first[1] + 0.5f, fifth[0] + 0.5f, fifth[1] + 0.5f});
        }
        return quads;
    }

    HFONT gdi = nullptr;
    ID3DXFont* font = nullptr;
};

// Uses the plain recording fixture, since no working font is needed.
TEST_F(RecordingTest, D3DXCreateFontRefusesWhatIsNotADeviceAndAFont)
{
    HFONT gdi = Arial();
    HFONT deleted = Arial();
    DeleteObject(deleted);
    int notAFont = 0;
    struct Case {
        IDirect3DDevice8* device;
        HFONT font;
    };
    for (Case c : {Case{nullptr, gdi}, Case{device, nullptr}, Case{device, deleted},
                   Case{device, reinterpret_cast<HFONT>(&notAFont)}}) {
        // Starts as a non-null marker, so the null check below proves that a refused call clears
        // the output.
        ID3DXFont* font = reinterpret_cast<ID3DXFont*>(1);
        EXPECT_EQ(D3DXCreateFont(c.device, c.font, &font), D3DERR_INVALIDCALL);
        EXPECT_EQ(font, nullptr);
    }
    EXPECT_EQ(D3DXCreateFont(device, gdi, nullptr), D3DERR_INVALIDCALL);
    DeleteObject(gdi);
}

TEST_F(D3DXFontTest, DrawsEveryVisibleCharacterAsOneQuadOfOnePage)
{
    EXPECT_EQ(Draw("Hi there", {0, 0, 640, 640}), 16);
    EXPECT_EQ(backend.Log().Count("DrawPrimitive"), 1u) << backend.Log().Text();
    EXPECT_EQ(DrawnPrimitives(), 7u * 2) << "the blank has no quad";
    const CallRecord* draw = backend.Log().Find("DrawPrimitive")[0];
    EXPECT_EQ(draw->args[0], "D3DPT_TRIANGLELIST");
    EXPECT_EQ(draw->result, D3D_OK);
    EXPECT_EQ(backend.Log().Count("CreateTexture"), 1u) << "one glyph page";

    // Both letters occurred in the first text, so this draw must neither create a page nor lock
    // one to write glyphs.
    backend.Log().Clear();
    EXPECT_EQ(Draw("Hi", {0, 0, 640, 640}), 16);
    EXPECT_EQ(backend.Log().Count("CreateTexture"), 0u) << "glyphs already rendered are reused";
    EXPECT_EQ(backend.Log().Count("LockRect"), 0u);
}

TEST_F(D3DXFontTest, CountLinesAndHeight)
{
    struct Case {
        const char* text;
        int count;
        int height;
        UINT primitives;
    };
    // The height is 16 per line: "\r\n" is one break, and a final "\n" opens an empty third line,
    // hence 48. A count of 2 draws only "He", four triangles. Blanks have height but no quads,
    // while an empty text or a count of 0 gives no height at all.
    for (Case c : {Case{"A", -1, 16, 2}, Case{"A\nB", -1, 32, 4}, Case{"A\r\nB\n", -1, 48, 4},
                   Case{"Hello", 2, 16, 4}, Case{"Hello", 0, 0, 0}, Case{"", -1, 0, 0}, Case{"  ", -1, 16, 0}}) {
        backend.Log().Clear();
        EXPECT_EQ(Draw(c.text, {0, 0, 640, 640}, DT_NOCLIP, c.count), c.height) << c.text << " " << c.count;
        EXPECT_EQ(DrawnPrimitives(), c.primitives) << c.text << " " << c.count;
    }
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(font->DrawTextA(nullptr, -1, &r, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(font->DrawTextA("A", -1, nullptr, 0, 0xFFFFFFFF), 0);
}

TEST_F(D3DXFontTest, TextStartsAtTheTopLeftCornerOnItsBaselines)
{
    Draw("H\nH", {100, 50, 640, 640});
    std::vector<Quad> quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 2u);
    for (const Quad& q : quads) {
        // The glyph may begin up to three pixels right of the text's start, because of the blank
        // space at its left side.
        EXPECT_GE(q.left, 100);
        EXPECT_LE(q.left, 103);
    }
    EXPECT_GE(quads[0].top, 50);
    EXPECT_LE(quads[0].bottom, 50 + 13 + 1) << "stands on the baseline, ascent 13";
    EXPECT_EQ(quads[1].top - quads[0].top, 16) << "the second line one line height lower";
}

TEST_F(D3DXFontTest, ClipsToTheRectangleUnlessToldNotTo)
{
    // The box is 30 x 10 pixels, too narrow for six letters and lower than one 16-pixel line, so
    // clipping has work to do on both axes.
    const RECT box{10, 10, 40, 20};
    Draw("WWWWWW", box, DT_NOCLIP);
    std::vector<Quad> free = DrawnQuads();
    ASSERT_EQ(free.size(), 6u);
    EXPECT_GT(free.back().right, 40);
    EXPECT_GT(free.front().bottom, 20);

    backend.Log().Clear();
    Draw("WWWWWW", box, DT_LEFT | DT_TOP);
    std::vector<Quad> clipped = DrawnQuads();
    ASSERT_FALSE(clipped.empty());
    EXPECT_LT(clipped.size(), 6u);
    // Glyphs wholly outside are dropped and those crossing an edge are cut to it; what remains
    // must still have a positive width.
    for (const Quad& q : clipped) {
        EXPECT_GE(q.left, 10);
        EXPECT_LE(q.right, 40);
        EXPECT_GE(q.top, 10);
        EXPECT_LE(q.bottom, 20);
        EXPECT_LT(q.left, q.right);
    }

    backend.Log().Clear();
    EXPECT_EQ(Draw("W", {300, 300, 310, 310}, 0, -1), 16);
    backend.Log().Clear();
    // The second line starts at y = 16, below the bottom edge at 8, so it adds to the height but
    // not to the triangles.
    EXPECT_EQ(Draw("W\nW", {0, 0, 640, 8}, 0), 32) << "the height counts the lines, clipped or not";
    EXPECT_EQ(DrawnPrimitives(), 2u) << "only the first line shows";
}

TEST_F(D3DXFontTest, PutsBackEveryStateItChanges)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(240, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &vb), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    device->SetStreamSource(0, vb, 24);
    device->SetVertexShader(0x142);
    device->SetTexture(0, texture);
    // Apart from the depth test, these values differ from Direct3D's defaults, so a draw that went
    // back to defaults instead of the caller's settings would fail the comparison.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    // This must be a copy, because the reference taken after the draw follows the live state.
    const DeviceState before = Recording().State();

    ASSERT_EQ(Draw("State", {0, 0, 640, 640}), 16);
    const DeviceState& after = Recording().State();
    EXPECT_EQ(after.renderStates, before.renderStates);
    EXPECT_EQ(after.stageStates, before.stageStates);
    EXPECT_EQ(after.vertexShader, 0x142u);
    UINT stride = 0;
    EXPECT_EQ(Recording().StreamSource(0, &stride), vb);
    EXPECT_EQ(stride, 24u);
    EXPECT_EQ(Recording().BoundTexture(0), texture);
    // One reference is the test's own; a higher count would mean that saving and restoring the
    // bindings had left one behind.
    EXPECT_EQ(ReferenceCount(vb), 1u);
    EXPECT_EQ(ReferenceCount(texture), 1u);
    // Shows that states really were changed, so the equal states above come from restoring them.
    EXPECT_GT(backend.Log().Count("SetRenderState"), 0u);

    // Unbinds both objects first, so the device is not left pointing at them after their release.
    device->SetStreamSource(0, nullptr, 0);
    device->SetTexture(0, nullptr);
    vb->Release();
    texture->Release();
}

TEST_F(D3DXFontTest, OutlivesADeviceReset)
{
    // Gives the font its glyph page and vertices before the reset, which Direct3D refuses while
    // resources in the default pool are alive.
    Draw("Before", {0, 0, 640, 640});
    device->EndScene();
    ASSERT_EQ(device->Reset(&params), D3D_OK) << backend.Log().Text();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    backend.Log().Clear();
    EXPECT_EQ(Draw("After", {0, 0, 640, 640}), 16);
    EXPECT_EQ(DrawnPrimitives(), 5u * 2);
}

TEST_F(D3DXFontTest, DrawingOutsideASceneReportsFailure)
{
    device->EndScene();
    EXPECT_EQ(Draw("A", {0, 0, 640, 640}), 0);
    // Opens a scene again for the EndScene in TearDown.
    device->BeginScene();
}

TEST(FontFile, FacesMapToLiberationFonts)
{
    struct Case {
        const char* face;
        int weight;
        BYTE italic;
        const char* file;
    };
    // Case does not matter in the face name, weight and italic combine into four styles, and an
    // unknown or empty face falls back to the sans font.
    for (Case c : {Case{"Arial", FW_NORMAL, 0, "LiberationSans-Regular.ttf"},
                   Case{"arial", FW_DONTCARE, 0, "LiberationSans-Regular.ttf"},
                   Case{"Arial", FW_BOLD, 0, "LiberationSans-Bold.ttf"},
                   Case{"Arial", FW_NORMAL, 1, "LiberationSans-Italic.ttf"},
                   Case{"Arial", FW_HEAVY, 1, "LiberationSans-BoldItalic.ttf"},
                   Case{"Times New Roman", FW_NORMAL, 0, "LiberationSerif-Regular.ttf"},
                   Case{"Courier New", FW_BOLD, 0, "LiberationMono-Bold.ttf"},
                   Case{"No Such Face", FW_NORMAL, 0, "LiberationSans-Regular.ttf"},
                   Case{"", FW_NORMAL, 0, "LiberationSans-Regular.ttf"}}) {
        LOGFONTA f;
        std::strncpy(f.lfFaceName, c.face, LF_FACESIZE - 1);
        f.lfWeight = c.weight;
        f.lfItalic = c.italic;
        // Only the file name is compared, so the test does not depend on the font directory.
        EXPECT_EQ(std::filesystem::path(FontFileFor(f)).filename(), c.file) << c.face;
    }
}

TEST(FontRasterizer, SizesAsGdiDoes)
{
    auto open = [](LONG height, LONG width) {
        auto r = std::make_unique<FontRasterizer>();
        LOGFONTA f;
        f.lfHeight = height;
        f.lfWidth = width;
        std::strcpy(f.lfFaceName, "Arial");
        std::string error;
        EXPECT_TRUE(r->Open(f, error)) << error;
        return r;
    };
    auto cell = open(16, 10);
    EXPECT_EQ(cell->LineHeight(), 16) << "a positive height is the cell height";
    EXPECT_EQ(cell->Ascent(), 13);
    auto character = open(-16, 0);
    EXPECT_EQ(character->LineHeight(), 18) << "a negative height is the em height, the cell is taller";

    // A width is the average character width: twice the width, about twice the advances.
    auto advances = [](const FontRasterizer& r) {
        int sum = 0;
        for (unsigned char c = 'a'; c <= 'z'; ++c)
            sum += r.Render(c).advance;
        return sum;
    };
    // Each temporary rasterizer lives until the end of its full expression, long enough for the
    // sum. The band around 2 leaves room for advances that do not scale exactly.
    const double ratio = static_cast<double>(advances(*open(16, 20))) / advances(*cell);
    EXPECT_GT(ratio, 1.8);
    EXPECT_LT(ratio, 2.2);
    EXPECT_GT(advances(*cell), advances(*open(16, 0))) << "Arial 16 x 10 is wider than its natural width";

    GlyphBitmap h = cell->Render('H');
    EXPECT_GT(h.width, 0);
    EXPECT_LE(h.top, cell->Ascent());
    // One coverage value per pixel, with no padding between rows; the maximum of 255 below means
    // that some pixel is fully covered.
    EXPECT_EQ(h.coverage.size(), static_cast<size_t>(h.width) * h.height);
    EXPECT_EQ(*std::max_element(h.coverage.begin(), h.coverage.end()), 255);
    GlyphBitmap blank = cell->Render(' ');
    // The product allows either side to be zero. A blank has no pixels but must still move the
    // pen.
    EXPECT_EQ(blank.width * blank.height, 0);
    EXPECT_GT(blank.advance, 0);
}
}
