/*
 * Packs a font's characters into texture pages on demand and remembers where each one landed. A
 * first request renders the character, reserves a padded cell and copies the coverage into the
 * page; later requests return the stored entry. Shelves run left to right and stack downwards on
 * the last page, and a new page is started when a cell would pass the bottom edge. The device and
 * rasterizer are held by reference and must outlive the atlas.
 */
#include "platform/d3d8/d3dx/GlyphAtlas.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kPadding = 1; // blank texels around every glyph, so neighbours never bleed
constexpr int kMinPageSize = 256;
constexpr int kMaxPageSize = 2048;

// Room for a few rows of the largest glyphs.
int PageSizeFor(const FontRasterizer& r)
{
    // A line height of 100 with a smaller em needs 4 * 102 = 408 texels, so the page doubles from
    // 256 to 512.
    const int needed = 4 * (std::max(r.LineHeight(), r.EmSize()) + 2 * kPadding);
    int size = kMinPageSize;
    while (size < needed && size < kMaxPageSize)
        size *= 2;
    return size;
}
}

GlyphAtlas::GlyphAtlas(IDirect3DDevice8& device, const FontRasterizer& rasterizer)
    : device_(device), rasterizer_(rasterizer), pageSize_(PageSizeFor(rasterizer))
{
}

GlyphAtlas::~GlyphAtlas()
{
    for (IDirect3DTexture8* page : pages_)
        page->Release();
}

const AtlasGlyph& GlyphAtlas::Glyph(unsigned char character)
{
    std::optional<AtlasGlyph>& slot = glyphs_[character];
    if (slot)
        return *slot;
    const GlyphBitmap bitmap = rasterizer_.Render(character);
    AtlasGlyph g;
    g.width = bitmap.width;
    g.height = bitmap.height;
    g.left = bitmap.left;
    g.top = bitmap.top;
    g.advance = bitmap.advance;
    // Reserve writes the position only on success, so page stays -1 when it fails. The entry is
    // stored either way: a failure is not retried, and the advance is still there to move the pen.
    if (g.width > 0 && g.height > 0 && Reserve(g.width, g.height, g.page, g.x, g.y) && !Upload(bitmap, g))
        g.page = -1;
    slot = g;
    return *slot;
}

bool GlyphAtlas::Reserve(int width, int height, int& page, int& x, int& y)
{
    const int w = width + 2 * kPadding, h = height + 2 * kPadding;
    if (w > pageSize_ || h > pageSize_)
        return false;
    if (!pages_.empty() && shelfX_ + w > pageSize_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h > pageSize_) {
        if (!AddPage())
            return false;
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    page = PageCount() - 1;
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

bool GlyphAtlas::AddPage()
{
    IDirect3DTexture8* texture = nullptr;
    const UINT size = static_cast<UINT>(pageSize_);
    if (FAILED(device_.CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return false;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return false;
    }
    // Cleared to transparent because Upload writes only the glyph's own rectangle and the padding
    // around it must be blank.
    for (UINT row = 0; row < size; ++row)
        std::memset(static_cast<BYTE*>(locked.pBits) + static_cast<std::ptrdiff_t>(row) * locked.Pitch, 0, size * 4);
    texture->UnlockRect(0);
    pages_.push_back(texture);
    return true;
}

bool GlyphAtlas::Upload(const GlyphBitmap& bitmap, const AtlasGlyph& place)
{
    IDirect3DTexture8* texture = pages_[static_cast<size_t>(place.page)];
    const RECT rect{place.x, place.y, place.x + place.width, place.y + place.height};
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, &rect, 0)))
        return false;
    std::vector<DWORD> row(static_cast<size_t>(place.width));
    // pBits points at the corner of the locked rectangle, so rows and columns count from 0. A
    // coverage of 0x80 becomes 0x80FFFFFF.
    for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x)
            row[static_cast<size_t>(x)] =
                (DWORD{bitmap.coverage[static_cast<size_t>(y) * bitmap.width + x]} << 24) | 0x00FFFFFFu;
        std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch, row.data(),
                    row.size() * sizeof(DWORD));
    }
    texture->UnlockRect(0);
    return true;
}
