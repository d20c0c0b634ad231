/*
 * Carries texture density between projections: one method derives pixels per metre from the single
 * selected projection, the other maps the selected projections with the stored density. The two
 * share pixelsPerMetreU and pixelsPerMetreV, so a detected value is what a later apply uses. Both
 * measure the present UVs before projecting, because the projection may replace them, and both
 * need a normal and an up vector, which are detected from the triangles when the projection has
 * none. An undo snapshot is taken before vectors are stored.
 */
#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/uv/ProjectionRemap.h"
#include "editor/uv/ProjectionVertices.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvCalls.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/MessageBox.h"

#include <utility>

namespace {

constexpr int kDefaultTextureSize = 128;
constexpr unsigned kErrorStyle = MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL;
constexpr unsigned kWarningStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_SYSTEMMODAL;

int ShowMessage(const char* text, const char* caption, unsigned style)
{
    CWnd* main = AfxGetMainWnd();
    return MessageBoxA(main ? main->GetSafeHwnd() : nullptr, text, caption, style);
}

// Indexes into the record table and that record's projections; -1 in object means that nothing
// usable was found and the user has already been told.
struct FoundProjection {
    int object = -1;
    int projection = -1;
};

// The one selected projection of any object; shows the error and gives none otherwise.
FoundProjection OnlySelectedProjection()
{
    static constexpr const char* kNone = "A projection must be selected !!!!";
    FoundProjection found;
    if (!SceneObjectTable.records || SceneObjectTable.count == 0) {
        ShowMessage(kNone, "Error", kErrorStyle);
        return {};
    }
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& record = SceneObjectTable.records[i];
        for (int p = 0; p < record.projectionCount; ++p) {
            if (!(record.projections[p].flags & kProjectionSelected))
                continue;
            // A second selected projection ends the search, even when it belongs to another
            // object.
            if (found.object >= 0) {
                ShowMessage("Only one projection can be selected !!!!", "Error", kErrorStyle);
                return {};
            }
            found = {i, p};
        }
    }
    if (found.object < 0)
        ShowMessage(kNone, "Error", kErrorStyle);
    return found;
}

void TextureSizeOf(const SceneObject& record, int& width, int& height)
{
    // The default of 128 by 128 stands when there is no current material, no image, or an image
    // with an empty side, so callers can divide by the result.
    width = height = kDefaultTextureSize;
    if (HasCurrentMaterial() && record.material && record.material->currentImage) {
        const CSize size = record.material->currentImage->GetSize();
        if (size.cx > 0 && size.cy > 0)
            width = size.cx, height = size.cy;
    }
}

// Detects the projection's vectors and stores them with flag 4; false (and
// nothing stored) when they span no plane.
bool DetectAndStoreVectors(EditorCore& core, int object, ProjectionRecord& p, bool snapshotFirst)
{
    const SceneObject& record = SceneObjectTable.records[object];
    const TriangleRange range = TrianglesOf(record, p);
    float normal[3], up[3];
    // The index list holds three entries per triangle, so a range that starts at triangle 10
    // starts at entry 30.
    core.DetectVectors(object, record.triangles + 3 * range.first, range.Count(), normal, up);
    if (!HasProjectionAxes(normal, up))
        return false;
    // The snapshot comes after the check and before the first write: a failed detection leaves no
    // undo step, and a successful one can be undone.
    if (snapshotFirst)
        g_textureWindow.TakeUndoSnapshot();
    std::copy(normal, normal + 3, p.normal);
    std::copy(up, up + 3, p.up);
    p.flags |= kProjectionVectorsSet;
    return true;
}

void RepaintWithErase()
{
    g_textureWindow.Invalidate(TRUE);
    g_projectionWindow.Invalidate(TRUE);
}

} // namespace

// Divides the projection's measured pixel size by its extent at unit scale, then projects again at
// the density found. With 512 pixels over an extent of 2 the density is 256; on a texture 1024
// wide that gives a scale of 0.25.
void EditorCore::DetectPixelsPerMeter()
{
    const FoundProjection found = OnlySelectedProjection();
    if (found.object < 0)
        return;
    SceneObject& record = SceneObjectTable.records[found.object];
    ProjectionRecord& p = record.projections[found.projection];
    // a projection without triangles has nothing to measure
    if (TrianglesOf(record, p).Empty() || !record.positions)
        return;
    // Mode 1 goes with vectors detected just now, when the projection is remapped; stored vectors
    // keep mode 0, and the offset at the end is then left out.
    int mode = 0;
    if (!(p.flags & kProjectionVectorsSet)) {
        if (ShowMessage("Cannot detect normal and up vectors\nfor selected projection. The projection\nwill be "
                        "remaped.\n\nDo you want to continue ?",
                        "Warning", kWarningStyle) != IDYES)
            return;
        if (!DetectAndStoreVectors(*this, found.object, p, true))
            return;
        mode = 1;
    } else if (!HasProjectionAxes(p.normal, p.up)) {
        return;
    }
    int width = 0, height = 0;
    TextureSizeOf(record, width, height);
    int pw = 0, ph = 0;
    float mu = 0, mv = 0;
    MeasureProjectionUv(found.object, found.projection, &pw, &ph, &mu, &mv);
    // The first two entries are the scale going in; the last two are read as the extents once
    // Project has run.
    float scale[4] = {1, 1, 0, 0};
    Project(found.object, found.projection, p.normal, p.up, scale, mode);
    const float ex = scale[2], ey = scale[3];
    // The longer pixel side has to belong to the longer extent. Pixels 512 by 256 against extents
    // 1 by 2 are swapped to 256 by 512, which gives 256 on both axes instead of 512 and 128.
    if ((pw > ph && ex < ey) || (pw < ph && ex > ey))
        std::swap(pw, ph);
    // an axis without extent keeps its value
    if (ex != 0)
        pixelsPerMetreU = static_cast<float>(pw) / ex;
    if (ey != 0)
        pixelsPerMetreV = static_cast<float>(ph) / ey;
    // Pixels per metre divided by the texture's pixels gives texture widths and heights per metre,
    // the scale Project takes.
    scale[0] = pixelsPerMetreU / static_cast<float>(width);
    scale[1] = pixelsPerMetreV / static_cast<float>(height);
    Project(found.object, found.projection, p.normal, p.up, scale, mode);
    // The remapped UVs are moved by the offsets measured before the first Project call.
    if (mode == 1)
        AddToProjectionUvs(record, p, mu, mv);
    ShowFunctionWindowPixelsPerMeter();
    RepaintWithErase();
}

// Works in two passes: the first only reads, so that the user is asked once and can decline before
// anything changes. Records without a material are passed over in both.
void EditorCore::ApplyPixelsPerMeter()
{
    bool withoutVectors = false;
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& record = SceneObjectTable.records[i];
        for (int p = 0; p < record.projectionCount && record.material; ++p) {
            const std::uint16_t flags = record.projections[p].flags;
            withoutVectors |= (flags & kProjectionSelected) && !(flags & kProjectionVectorsSet);
        }
    }
    if (withoutVectors && ShowMessage("Cannot detect normal and up vectors\nfor some selected projections. These\n"
                                      "projections will be remaped.\n\nDo you want to continue ?",
                                      "Warning", kWarningStyle) != IDYES)
        return;
    // One snapshot covers the whole run, which is why DetectAndStoreVectors is told not to take
    // its own below.
    g_textureWindow.TakeUndoSnapshot();
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        SceneObject& record = SceneObjectTable.records[i];
        if (!record.material)
            continue;
        // The scale depends on the record's image alone, so its projections share it: a density of
        // 256 on an image 512 wide gives 0.5. Without a usable image it stays at 1.
        float scale[4] = {1, 1, 0, 0};
        if (record.material->currentImage) {
            const CSize size = record.material->currentImage->GetSize();
            if (size.cx > 0 && size.cy > 0) {
                scale[0] = pixelsPerMetreU / static_cast<float>(size.cx);
                scale[1] = pixelsPerMetreV / static_cast<float>(size.cy);
            }
        }
        for (int q = 0; q < record.projectionCount; ++q) {
            ProjectionRecord& p = record.projections[q];
            if (!(p.flags & kProjectionSelected))
                continue;
            int pw = 0, ph = 0;
            float mu = 0, mv = 0;
            MeasureProjectionUv(i, q, &pw, &ph, &mu, &mv);
            // A projection whose vectors cannot be detected is skipped and the others still go on.
            if (!(p.flags & kProjectionVectorsSet) && !DetectAndStoreVectors(*this, i, p, false))
                continue;
            // Vectors that were already stored have not been checked yet, so they are tested here.
            if (!HasProjectionAxes(p.normal, p.up))
                continue;
            Project(i, q, p.normal, p.up, scale, 1);
            AddToProjectionUvs(record, p, mu, mv);
        }
    }
    RepaintWithErase();
}
