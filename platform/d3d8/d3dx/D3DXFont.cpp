/*
 * Draws ANSI text as textured quads on a Direct3D device. DrawTextA walks the string with a pen
 * position, gets each glyph from the atlas, clips it, groups the quads by atlas page and issues
 * one draw call per page from a shared vertex buffer. That buffer is kept between calls and
 * replaced by ReserveVertices when it is too small. D3DXCreateFont opens the rasterizer first, so
 * a TextFont exists only with a usable one.
 */
#include "platform/d3d8/d3dx/D3DXFont.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/d3dx/FontRasterizer.h"
#include "platform/d3d8/d3dx/GlyphAtlas.h"
#include "platform/d3d8/d3dx/TextDrawStates.h"
#include "platform/win32/Debugger.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// The member order must match kTextFvf, since the vertices are copied to the buffer as raw bytes:
// transformed position, diffuse colour, one texture coordinate pair.
struct TextVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Room for 64 glyphs at six vertices each, so short strings share one allocation.
constexpr UINT kMinVertexCapacity = 6 * 64;

// One glyph on screen: the pixels it covers and the texels of its page shown there.
struct GlyphQuad {
    int page;
    int left, top, right, bottom; // screen pixels, right and bottom exclusive
    int texX, texY;
};

// Cuts a quad to the rectangle; false when nothing is left.
bool ClipQuad(GlyphQuad& q, const RECT& clip)
{
    const int left = std::max<int>(q.left, clip.left), top = std::max<int>(q.top, clip.top);
    const int right = std::min<int>(q.right, clip.right), bottom = std::min<int>(q.bottom, clip.bottom);
    if (left >= right || top >= bottom)
        return false;
    // The texel origin moves by as much as the edge was cut: a quad starting at x = 5 clipped to 8
    // starts three texels further into its glyph. This must happen before q is overwritten with
    // the new edges.
    q.texX += left - q.left;
    q.texY += top - q.top;
    q = {q.page, left, top, right, bottom, q.texX, q.texY};
    return true;
}

// Two clockwise triangles; pixel (x, y) is covered from x - 0.5, so every
// pixel centre samples the centre of its texel.
void AppendQuad(std::vector<TextVertex>& out, const GlyphQuad& q, float pageSize, D3DCOLOR colour)
{
    const float x0 = static_cast<float>(q.left) - 0.5f, x1 = static_cast<float>(q.right) - 0.5f;
    const float y0 = static_cast<float>(q.top) - 0.5f, y1 = static_cast<float>(q.bottom) - 0.5f;
    const float u0 = static_cast<float>(q.texX) / pageSize, v0 = static_cast<float>(q.texY) / pageSize;
    // Glyphs are drawn one texel per pixel, so the screen width is also the texel width. With texX
    // 32, an 8 pixel wide quad and a 256 texel page, u runs from 32/256 to 40/256.
    const float u1 = static_cast<float>(q.texX + q.right - q.left) / pageSize;
    const float v1 = static_cast<float>(q.texY + q.bottom - q.top) / pageSize;
    const TextVertex a{x0, y0, 0, 1, colour, u0, v0}, b{x1, y0, 0, 1, colour, u1, v0};
    const TextVertex c{x0, y1, 0, 1, colour, u0, v1}, d{x1, y1, 0, 1, colour, u1, v1};
    out.insert(out.end(), {a, b, c, b, d, c});
}

size_t TextLength(const char* text, int count)
{
    // A non-negative count is an upper limit: a NUL before it still ends the text. Any negative
    // count, not just -1, means up to the NUL.
    return count < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
}

class TextFont : public ID3DXFont {
public:
    TextFont(IDirect3DDevice8& device, std::unique_ptr<FontRasterizer> rasterizer);
    ~TextFont() override;

    int DrawTextA(const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour) override;

private:
    bool ReserveVertices(UINT count);

    IDirect3DDevice8& device_;
    // Must stay declared before atlas_: the atlas is constructed from *rasterizer_, and members
    // are initialised in declaration order and destroyed in reverse.
    std::unique_ptr<FontRasterizer> rasterizer_;
    std::unique_ptr<GlyphAtlas> atlas_;
    IDirect3DVertexBuffer8* vertices_ = nullptr;
    // Counted in vertices, not bytes; 0 while there is no buffer.
    UINT vertexCapacity_ = 0;
};
}

TextFont::TextFont(IDirect3DDevice8& device, std::unique_ptr<FontRasterizer> rasterizer)
    : device_(device), rasterizer_(std::move(rasterizer)),
      atlas_(std::make_unique<GlyphAtlas>(device, *rasterizer_))
{
    device_.AddRef();
}

TextFont::~TextFont()
{
    // The vertex buffer and the atlas go first, while the font's own reference still keeps the
    // device alive.
    SafeRelease(vertices_);
    atlas_.reset();
    device_.Release();
}

int TextFont::DrawTextA(const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour)
{
    if (!text || !rect)
        return 0;
    const size_t length = TextLength(text, count);
    if (length == 0)
        return 0;

    const int lineHeight = rasterizer_->LineHeight();
    // The pen sits on the baseline, so the first line is lowered by the ascent to put its top at
    // rect->top.
    int lines = 1, penX = rect->left, baseline = rect->top + rasterizer_->Ascent();
    std::vector<GlyphQuad> quads;
    for (size_t i = 0; i < length; ++i) {
        // Through unsigned char, codes above 127 stay positive where plain char is signed.
        const auto c = static_cast<unsigned char>(text[i]);
        // A line break at the very end still counts: "A\n" measures two lines.
        if (c == '\n') {
            ++lines;
            penX = rect->left;
            baseline += lineHeight;
            continue;
        }
        if (c == '\r')
            continue;
        const AtlasGlyph& g = atlas_->Glyph(c);
        // g.left and g.top are offsets from the pen, with top measured upwards from the baseline,
        // hence the subtraction.
        GlyphQuad q{g.page, penX + g.left, baseline - g.top, penX + g.left + g.width, baseline - g.top + g.height,
                    g.x, g.y};
        penX += g.advance;
        // A negative page marks a glyph with nothing to draw; the pen has already advanced past
        // it. With DT_NOCLIP the clip call is skipped and the quad stays whole.
        if (g.page >= 0 && ((format & DT_NOCLIP) || ClipQuad(q, *rect)))
            quads.push_back(q);
    }
    const int height = lines * lineHeight;
    // Blank or fully clipped text is no failure, so its height is still returned without touching
    // the device.
    if (quads.empty())
        return height;

    // Sorting makes the quads of one page adjacent, so each page needs a single SetTexture and
    // draw; the stable sort keeps text order within a page.
    std::stable_sort(quads.begin(), quads.end(), [](const GlyphQuad& a, const GlyphQuad& b) { return a.page < b.page; });
    std::vector<TextVertex> vertices;
    vertices.reserve(quads.size() * 6);
    const float pageSize = static_cast<float>(atlas_->PageSize());
    for (const GlyphQuad& q : quads)
        AppendQuad(vertices, q, pageSize, colour);
    if (!ReserveVertices(static_cast<UINT>(vertices.size())))
        return 0;
    BYTE* data = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(TextVertex));
    if (FAILED(vertices_->Lock(0, bytes, &data, 0)))
        return 0;
    std::memcpy(data, vertices.data(), bytes);
    vertices_->Unlock();

    bool ok = true;
    {
        // The inner scope ends the life of states right after the last batch, before the function
        // returns.
        TextDrawStates states(device_, vertices_, sizeof(TextVertex), kTextFvf);
        for (size_t first = 0; first < quads.size();) {
            size_t last = first;
            while (last < quads.size() && quads[last].page == quads[first].page)
                ++last;
            device_.SetTexture(0, atlas_->Page(quads[first].page));
            // Six vertices and two triangles per quad: quads 10 to 14 start at vertex 60 and draw
            // 10 triangles. The draw stands before "&& ok", so later pages are still drawn after
            // one has failed.
            ok = SUCCEEDED(device_.DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(first * 6),
                                                 static_cast<UINT>((last - first) * 2))) &&
                ok;
            first = last;
        }
    }
    return ok ? height : 0;
}

bool TextFont::ReserveVertices(UINT count)
{
    if (vertices_ && count <= vertexCapacity_)
        return true;
    // Doubling limits how often the buffer is remade: a request for 1000 vertices on a new font
    // goes 384, 768, 1536. The old contents are dropped, as DrawTextA rewrites the vertices on
    // each call.
    UINT capacity = std::max(kMinVertexCapacity, vertexCapacity_);
    while (capacity < count)
        capacity *= 2;
    SafeRelease(vertices_);
    // Cleared before the attempt, so a failed creation leaves no stale capacity and the next call
    // tries again.
    vertexCapacity_ = 0;
    if (FAILED(device_.CreateVertexBuffer(capacity * sizeof(TextVertex), D3DUSAGE_WRITEONLY, kTextFvf,
                                          D3DPOOL_MANAGED, &vertices_)))
        return false;
    vertexCapacity_ = capacity;
    return true;
}

HRESULT D3DXCreateFont(IDirect3DDevice8* device, HFONT font, ID3DXFont** result)
{
    // Cleared ahead of the other checks, so every failure leaves the caller with null.
    if (result)
        *result = nullptr;
    LOGFONTA description;
    if (!device || !result || GetObjectA(font, sizeof description, &description) != sizeof description)
        return D3DERR_INVALIDCALL;
    auto rasterizer = std::make_unique<FontRasterizer>();
    std::string error;
    if (!rasterizer->Open(description, error)) {
        OutputDebugStringA(("D3DXCreateFont: " + error + "\n").c_str());
        return E_FAIL;
    }
    *result = new TextFont(*device, std::move(rasterizer));
    return D3D_OK;
}
