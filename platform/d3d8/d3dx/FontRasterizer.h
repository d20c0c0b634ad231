#pragma once
#include "platform/win32/Gdi.h"

#include <memory>
#include <string>
#include <vector>

// One rendered character: 8-bit coverage, rows from the top, placed
// relative to the pen on the baseline.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;    // pixels from the pen to the first column
    int top = 0;     // pixels from the baseline up to the first row
    int advance = 0; // pixels the pen moves on
    std::vector<unsigned char> coverage;
};

// The font file that stands for a face: Liberation Sans for "Arial" (and for
// any face it does not know), Liberation Serif for "Times New Roman",
// Liberation Mono for "Courier New", in the weight and slant asked for.
// Empty when no such file is installed.
std::string FontFileFor(const LOGFONTA& font);

// A GDI logical font rasterised with FreeType, sized as GDI sizes it: a
// positive height is the cell height (ascent + descent), a negative one the
// character height, a width the average character width.
class FontRasterizer {
public:
    FontRasterizer();
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // False, with the reason in `error`, when no font file can be loaded.
    bool Open(const LOGFONTA& font, std::string& error);

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int LineHeight() const { return ascent_ + descent_; }
    // Largest em size in pixels, horizontal or vertical.
    int EmSize() const { return emSize_; }
    // A character of the ANSI code page (taken as Latin-1).
    GlyphBitmap Render(unsigned char character) const;

private:
    struct FreeType;
    std::unique_ptr<FreeType> ft_;
    int ascent_ = 0;
    int descent_ = 0;
    int emSize_ = 0;
};
