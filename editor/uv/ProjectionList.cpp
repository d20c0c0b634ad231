/*
 * Works out where a projection's triangles land in a thumbnail, what part of a thumbnail a point
 * hits, and which projections of the object table carry the selected, hidden and mapped flags.
 * LayoutThumbnail turns a measured texel extent into a scale and offsets, and ThumbnailPoint must
 * then be given that same layout to place each UV. Pixel conversions saturate, so extreme UVs give
 * clamped pixels instead of undefined casts. Nothing here keeps state: the flag functions edit the
 * table they are given and leave repainting to the caller.
 */
#include "editor/uv/ProjectionList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Two pixels less than the thumbnail each way. A picture that fits is centred in the full 160 x
// 128, so it keeps at least one pixel clear at the left and top.
constexpr int kDrawWidth = 158;
constexpr int kDrawHeight = 126;

// Casting a double outside the int range is undefined, so the value is clamped first. The cast
// then drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
int Saturate(double value)
{
    // NaN would pass through std::clamp, because every comparison with it is false.
    if (std::isnan(value))
        return 0;
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    return static_cast<int>(std::clamp(value, kMin, kMax));
}

int SaturatedSum(int a, int b)
{
    // Added as doubles, since two saturated ints can overflow an int sum.
    return Saturate(static_cast<double>(a) + b);
}

bool IsProjectionRow(const SceneObject& record)
{
    return !(record.flags & kSceneHeaderRow);
}

} // namespace

ThumbnailLayout LayoutThumbnail(int pixelWidth, int pixelHeight, float minU, float minV, int textureWidth,
                                int textureHeight)
{
    ThumbnailLayout layout;
    layout.textureWidth = textureWidth;
    layout.textureHeight = textureHeight;
    layout.minU = minU;
    layout.minV = minV;
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return layout;
    layout.drawsTriangles = true;
    const float scaleX = static_cast<float>(kDrawWidth) / static_cast<float>(pixelWidth);
    const float scaleY = static_cast<float>(kDrawHeight) / static_cast<float>(pixelHeight);
    if (scaleX >= 1.0f && scaleY >= 1.0f) {
        // The offset already takes off the projection's own corner. With 100 texels of width, minU
        // 0.25 and a 128-texel texture it is 30 - 32 = -2, so u = 0.25 lands on 32 - 2 = 30, the
        // left edge of the centred picture.
        layout.offsetX = (kThumbnailWidth - pixelWidth) / 2 - Saturate(static_cast<double>(textureWidth) * minU);
        layout.offsetY = (kThumbnailHeight - pixelHeight) / 2 - Saturate(static_cast<double>(textureHeight) * minV);
        return layout;
    }
    layout.scaled = true;
    // The smaller factor makes both sides fit. For 316 x 126 texels the factors are 0.5 and 1, so
    // the scale is 0.5, the picture is 158 x 63, the offsets are 0 and 31, and the text is "50%".
    layout.scale = std::min(scaleX, scaleY);
    layout.offsetX = std::max((kDrawWidth - Saturate(layout.scale * pixelWidth)) / 2, 0);
    layout.offsetY = std::max((kDrawHeight - Saturate(layout.scale * pixelHeight)) / 2, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", Saturate(layout.scale * 100.0f));
    layout.percentText = text;
    return layout;
}

CPoint ThumbnailPoint(const ThumbnailLayout& layout, float u, float v)
{
    if (!layout.scaled) {
        return {SaturatedSum(Saturate(static_cast<double>(u) * layout.textureWidth), layout.offsetX),
                SaturatedSum(Saturate(static_cast<double>(v) * layout.textureHeight), layout.offsetY)};
    }
    // Here minU and minV are subtracted before scaling, because the scaled offsets do not contain
    // them. The texel is cut to a whole number first and scaled afterwards.
    const int texelU = Saturate((static_cast<double>(u) - layout.minU) * layout.textureWidth);
    const int texelV = Saturate((static_cast<double>(v) - layout.minV) * layout.textureHeight);
    return {SaturatedSum(Saturate(static_cast<double>(texelU) * layout.scale), layout.offsetX),
            SaturatedSum(Saturate(static_cast<double>(texelV) * layout.scale), layout.offsetY)};
}

int DirectionButtonAt(CPoint local)
{
    if (local.x < 3 || local.x > 11 || local.y < 17)
        return -1;
    // The letters are painted 14 pixels apart from y = 16. So y = 29 gives 13 / 14 = 0, y = 30
    // gives 1, and y = 100 gives 6, which is past the last letter.
    const int k = (local.y - 16) / 14;
    return k <= 5 ? k : -1;
}

bool IsHideCorner(CPoint local)
{
    return local.x > 142 && local.y < 18;
}

int NextChosenTriangle(int chosen, int first, int count)
{
    if (count <= 0)
        return -1;
    // With first 10 and count 3, a choice of 9 or -1 gives 10, 10 gives 11, and 12 wraps to 10.
    if (chosen < first || chosen >= first + count)
        return first;
    return chosen + 1 == first + count ? first : chosen + 1;
}

SelectedProjection FindSelectedProjections(const SceneObjectTableData& table)
{
    SelectedProjection found;
    for (int i = 0; i < table.count; ++i) {
        const SceneObject& record = table.records[i];
        if (!(record.flags & kSceneObjectRow))
            continue;
        for (int p = 0; p < record.projectionCount; ++p) {
            if (!(record.projections[p].flags & kProjectionSelected))
                continue;
            // The count goes on after the first hit, so the caller can tell one selected
            // projection from several.
            if (found.count++ == 0)
                found.record = i, found.projection = p;
        }
    }
    return found;
}

// A stored triangle number can outlive its object or its faces, so table, row kind and face count
// are tested again at each use.
bool IsTriangleOf(const SceneObjectTableData& table, int record, int triangle)
{
    if (!table.records || record < 0 || record >= table.count || triangle < 0)
        return false;
    const SceneObject& object = table.records[record];
    return (object.flags & kSceneObjectRow) && object.triangles && triangle < object.faceCount;
}

void SelectAllProjections(SceneObjectTableData& table, int currentRecord, bool select)
{
    for (int i = 0; i < table.count; ++i) {
        SceneObject& record = table.records[i];
        if (!IsProjectionRow(record))
            continue;
        for (int p = 0; p < record.projectionCount; ++p)
            record.projections[p].flags &= static_cast<std::uint16_t>(~kProjectionSelected);
    }
    // The clearing above has already run, so an invalid or header current row leaves nothing
    // selected, even with `select`.
    if (!select || currentRecord < 0 || currentRecord >= table.count || !IsProjectionRow(table.records[currentRecord]))
        return;
    SceneObject& current = table.records[currentRecord];
    for (int p = 0; p < current.projectionCount; ++p)
        current.projections[p].flags |= kProjectionSelected;
}

void ShowAllProjections(SceneObjectTableData& table, int currentRecord, bool show, bool allObjects)
{
    for (int i = 0; i < table.count; ++i) {
        SceneObject& record = table.records[i];
        if (!IsProjectionRow(record))
            continue;
        if (!allObjects && i != currentRecord && !(record.flags & kSceneMultiSelected))
            continue;
        for (int p = 0; p < record.projectionCount; ++p) {
            if (show)
                record.projections[p].flags &= static_cast<std::uint16_t>(~kProjectionHidden);
            else
                record.projections[p].flags |= kProjectionHidden;
        }
    }
}

void MapSelectedProjections(SceneObjectTableData& table, const MaterialRecord* material)
{
    for (int i = 0; i < table.count; ++i) {
        SceneObject& record = table.records[i];
        // Materials are compared by address, so a record counts only when it points to this very
        // material.
        if (!IsProjectionRow(record) || record.material != material)
            continue;
        for (int p = 0; p < record.projectionCount; ++p) {
            if (record.projections[p].flags & kProjectionSelected)
                record.projections[p].flags |= kProjectionMapped;
        }
    }
}
