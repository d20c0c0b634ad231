#pragma once
#include "platform/d3d8/Types.h"
#include "platform/d3d8/d3dx/FontRasterizer.h"

#include <array>
#include <optional>
#include <vector>

class IDirect3DDevice8;
class IDirect3DTexture8;

// Where a character's pixels sit in the atlas, and how it is placed.
struct AtlasGlyph {
    int page = -1; // -1: nothing to draw (a blank, or larger than a page)
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
};

// The glyphs of one font, rendered on first use into square managed
// A8R8G8B8 textures (white, the coverage in alpha), filled shelf by shelf.
class GlyphAtlas {
public:
    GlyphAtlas(IDirect3DDevice8& device, const FontRasterizer& rasterizer);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph of a character; a page that cannot be made leaves it undrawn.
    const AtlasGlyph& Glyph(unsigned char character);
    IDirect3DTexture8* Page(int index) const { return pages_[static_cast<size_t>(index)]; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int PageSize() const { return pageSize_; }

private:
    bool Reserve(int width, int height, int& page, int& x, int& y);
    bool AddPage();
    bool Upload(const GlyphBitmap& bitmap, const AtlasGlyph& place);

    IDirect3DDevice8& device_;
    const FontRasterizer& rasterizer_;
    int pageSize_;
    std::vector<IDirect3DTexture8*> pages_;
    std::array<std::optional<AtlasGlyph>, 256> glyphs_;
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
};
