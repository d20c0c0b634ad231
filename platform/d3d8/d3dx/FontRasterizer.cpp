/*
 * Finds a Liberation TrueType file for a requested GDI font, sizes it with FreeType and renders
 * single characters to 8-bit coverage. Open has to succeed before Render gives anything: it picks
 * and loads the file, converts the GDI height and width into em sizes and stores the line metrics.
 * The members are set only after the last step that can fail, so a failed Open leaves an earlier
 * font and its metrics in place.
 */
#include "platform/d3d8/d3dx/FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <strings.h>

namespace {
constexpr std::array<const char*, 2> kFontFolders = {"/usr/share/fonts/truetype/liberation",
                                                     "/usr/share/fonts/truetype/liberation2"};

struct FaceFamily {
    const char* face;
    const char* family;
};
constexpr FaceFamily kFamilies[] = {
    {"Arial", "LiberationSans"},
    {"Helvetica", "LiberationSans"},
    {"Arial Narrow", "LiberationSansNarrow"},
    {"Times New Roman", "LiberationSerif"},
    {"Times", "LiberationSerif"},
    {"Courier New", "LiberationMono"},
    {"Courier", "LiberationMono"},
};
constexpr const char* kFallbackFamily = "LiberationSans";

constexpr int kDefaultCharacterHeight = 12; // a height of 0
constexpr double kMaxEmPixels = 1024;

const char* FamilyOf(const char* face)
{
    for (const FaceFamily& f : kFamilies)
        if (strcasecmp(f.face, face) == 0)
            return f.family;
    return kFallbackFamily;
}

std::string FindFile(const std::string& fileName)
{
    for (const char* folder : kFontFolders) {
        std::filesystem::path path = std::filesystem::path(folder) / fileName;
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            return path.string();
    }
    return {};
}

// Adds half a pixel (32 of 64 units) before the shift: 96, or 1.5 pixels, becomes 128 >> 6 = 2.
int RoundPixels(FT_Pos value26Dot6)
{
    return static_cast<int>((value26Dot6 + 32) >> 6);
}
}

std::string FontFileFor(const LOGFONTA& font)
{
    const bool bold = font.lfWeight >= FW_SEMIBOLD;
    const bool italic = font.lfItalic != 0;
    const char* style = bold ? (italic ? "-BoldItalic" : "-Bold") : (italic ? "-Italic" : "-Regular");
    // lfFaceName may fill its array without a terminator, so one byte fewer is copied and the
    // zeroed last byte ends the string.
    char face[LF_FACESIZE] = {};
    std::copy_n(font.lfFaceName, LF_FACESIZE - 1, face);
    const std::string family = FamilyOf(face);
    // Weight and slant are given up before the family is: LiberationMono-Regular replaces an
    // absent LiberationMono-Bold before a LiberationSans file is tried.
    for (const std::string& name : {family + style, family + "-Regular", std::string(kFallbackFamily) + style,
                                    std::string(kFallbackFamily) + "-Regular"})
        if (std::string path = FindFile(name + ".ttf"); !path.empty())
            return path;
    return {};
}

struct FontRasterizer::FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType()
    {
        // The face belongs to the library, so it has to go first; either may be null when loading
        // stopped halfway.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Defined here, where FreeType is a complete type, because unique_ptr needs that to delete it.
FontRasterizer::FontRasterizer() = default;
FontRasterizer::~FontRasterizer() = default;

bool FontRasterizer::Open(const LOGFONTA& font, std::string& error)
{
    const std::string path = FontFileFor(font);
    if (path.empty()) {
        error = "no font file for \"" + std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)) +
            "\" (fonts-liberation)";
        return false;
    }
    auto ft = std::make_unique<FreeType>();
    if (FT_Init_FreeType(&ft->library) != 0 || FT_New_Face(ft->library, path.c_str(), 0, &ft->face) != 0 ||
        !FT_IS_SCALABLE(ft->face)) {
        error = "cannot load the font file " + path;
        return false;
    }
    FT_Face face = ft->face;
    const double unitsPerEm = face->units_per_EM;
    // FreeType gives the descender as a negative number, hence the sign change; the OS/2 Windows
    // metrics below are already positive distances and replace both values when present.
    double ascentUnits = face->ascender, descentUnits = -face->descender, averageWidth = 0;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        }
        averageWidth = os2->xAvgCharWidth;
    }
    const double cellUnits = std::max(1.0, ascentUnits + descentUnits);

    // A positive height covers the whole cell: with 2048 units per em and a cell of 2560 units, a
    // height of 20 gives an em of 20 * 2048 / 2560 = 16 pixels. A negative height is the em
    // itself, so -16 gives the same size.
    double emY = font.lfHeight > 0 ? font.lfHeight * unitsPerEm / cellUnits
        : font.lfHeight < 0        ? -static_cast<double>(font.lfHeight)
                                   : kDefaultCharacterHeight;
    double emX = emY;
    if (font.lfWidth != 0 && averageWidth > 0)
        emX = std::abs(static_cast<double>(font.lfWidth)) * unitsPerEm / averageWidth;
    emX = std::clamp(emX, 1.0, kMaxEmPixels);
    emY = std::clamp(emY, 1.0, kMaxEmPixels);
    // Sizes are in 1/64 points, and at 72 dpi a point is a pixel, so 16 pixels are passed as 1024.
    if (FT_Set_Char_Size(face, std::lround(emX * 64), std::lround(emY * 64), 72, 72) != 0) {
        error = "cannot size the font " + path;
        return false;
    }
    ascent_ = static_cast<int>(std::lround(ascentUnits * emY / unitsPerEm));
    // Taken as the remainder so that ascent plus descent equals the rounded cell height: 10.5 and
    // 3.5 pixels become 11 and 3, not 11 and 4.
    descent_ = static_cast<int>(std::lround(cellUnits * emY / unitsPerEm)) - ascent_;
    emSize_ = static_cast<int>(std::ceil(std::max(emX, emY)));
    ft_ = std::move(ft);
    return true;
}

GlyphBitmap FontRasterizer::Render(unsigned char character) const
{
    GlyphBitmap glyph;
    if (!ft_ || FT_Load_Char(ft_->face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return glyph;
    const FT_GlyphSlot slot = ft_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = RoundPixels(slot->advance.x);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            // Gray levels are stretched to 0-255. Mono packs eight pixels into a byte, leftmost in
            // the high bit, so x = 10 tests row[1] & 0x20. Other modes leave zero coverage.
            unsigned char value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                value = static_cast<unsigned char>(row[x] * 255 / std::max(1, bitmap.num_grays - 1));
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
        }
    }
    return glyph;
}
