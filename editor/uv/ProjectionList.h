#pragma once
#include "editor/app/SceneRecords.h"
#include "platform/mfc/Geometry.h"

#include <string>

struct MaterialRecord;

// The Projections window's thumbnails and edits, without the window.

inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 128;
inline constexpr int kThumbnailRowHeight = 130;

// How a projection of pixelWidth x pixelHeight texels from (minU, minV)
// sits in its thumbnail: at one texel per pixel, centred, when it fits;
// else scaled down uniformly.
struct ThumbnailLayout {
    bool drawsTriangles = false; // the extent is not 0 in u or v
    bool scaled = false;
    float scale = 1.0f;
    int offsetX = 0;
    int offsetY = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    float minU = 0;
    float minV = 0;
    std::string percentText; // the scale as "50%", only when scaled
};
ThumbnailLayout LayoutThumbnail(int pixelWidth, int pixelHeight, float minU, float minV, int textureWidth,
                                int textureHeight);
// Where a UV lands in the thumbnail; conversions saturate.
CPoint ThumbnailPoint(const ThumbnailLayout& layout, float u, float v);

// The index of the direction letter under a thumbnail point (x, row-local y),
// 0 to 5 for "F" "B" "T" "M" "L" "R"; -1 when none.
int DirectionButtonAt(CPoint local);
// True over the hide corner at the top right of a thumbnail.
bool IsHideCorner(CPoint local);

// The triangle Tab chooses next in the projection [first, first + count):
// the first one after none or one outside it, wrapping; -1 without triangles.
int NextChosenTriangle(int chosen, int first, int count);

// The selected projections of the mesh-object records: how many, and the
// record and projection of the first.
struct SelectedProjection {
    int count = 0;
    int record = -1;
    int projection = -1;
};
SelectedProjection FindSelectedProjections(const SceneObjectTableData& table);

// A triangle of a record that is still there, for the one a Tab chose.
bool IsTriangleOf(const SceneObjectTableData& table, int record, int triangle);

// Every projection of every non-header record loses its selected flag; with
// `select`, the current record's projections then get it.
void SelectAllProjections(SceneObjectTableData& table, int currentRecord, bool select);
// Clears (show) or sets (hide) the hidden flag of every projection of the
// current and multi-selected records, or of every record with `allObjects`.
void ShowAllProjections(SceneObjectTableData& table, int currentRecord, bool show, bool allObjects);
// Every selected projection of the records of that material becomes mapped.
void MapSelectedProjections(SceneObjectTableData& table, const MaterialRecord* material);
