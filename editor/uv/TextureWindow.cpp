/*
 * Draws the current texture with the UV wires of the objects shown for the current material, and
 * turns mouse and keyboard input into UV edits. The input handlers store the press point, pointer
 * and drag mode in the window and call DoMouseAction, which passes an action code on to
 * RunUvAction; Invalidate then brings the result to the screen through OnPaint. OnPaint also
 * rebuilds the selection frame from the wires it draws, so bounds that must last through a drag
 * are copied at the press. A drag takes one undo snapshot at its start, and an edit, undo or redo
 * in between ends it first.
 */
#include "editor/uv/TextureWindow.h"

#include "editor/app/EditorCore.h"
#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialRecord.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/UvActions.h"
#include "editor/uv/UvCalls.h"
#include "editor/uv/UvUndo.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "foundation/RegistryKey.h"
#include "platform/mfc/Clipboard.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/KeyState.h"
#include "platform/mfc/VirtualKeys.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr const char* kTextureWindowKey = "Software\\Brakmoor\\Dravolinth2000\\TextureWindow";
constexpr COLORREF kFramePenColour = 0x005656;
constexpr COLORREF kHighlightPenColour = 0xFFFF00;
// The title while the window shows no texture, as start-up names the window.
constexpr const char* kNoTextureTitle = "Textures";
// Beyond this many texture copies the tiles are one pattern fill.
constexpr long long kMostTileStretches = 256;

// Converts to int by cutting off the fraction, so 3.9 gives 3 and -3.9 gives -3. Values beyond the
// int range stop at its ends and NaN gives 0, because a plain cast of either is undefined
// behaviour.
int Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// The current texture, or null without HasCurrentMaterial.
const CBitmap* CurrentTexture()
{
    return HasCurrentMaterial() ? g_currentMaterial->currentImage : nullptr;
}

// Cursor resources by hover value; 0 is the arrow, 7 is not used here.
HCURSOR HoverCursor(int hover)
{
    static constexpr UINT kResources[9] = {0,           IDC_PICK_VERTEX, IDC_MOVE_ALL,  IDC_SIZE_NWSE, IDC_SIZE_WE,
                                           IDC_SIZE_NS, IDC_SIZE_NESW,   IDC_CROSSHAIR, IDC_ROTATE};
    // The range test comes before the table is indexed, and a cursor that fails to load falls back
    // to the arrow as well.
    HCURSOR cursor = hover > 0 && hover < 9 ? LoadCursorResource(kResources[hover]) : nullptr;
    return cursor ? cursor : LoadStandardCursor(IDC_ARROW);
}

// The picture's colours without its alpha, over the same pixels: the window
// shows a texture opaque whatever its alpha channel holds.
QImage OpaqueView(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    // Only ARGB32 has the same pixel layout as RGB32 and can be reinterpreted in place; other
    // formats with alpha need a converted copy.
    if (image.format() != QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_RGB32);
    // This view shares the source's pixels without copying them, so the source image must outlive
    // it.
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
}

// Grows the frame just enough to cover the point; a point already inside changes nothing.
void Widen(UvSelectionFrame& frame, CPoint point)
{
    frame.minX = std::min<int>(frame.minX, point.x);
    frame.minY = std::min<int>(frame.minY, point.y);
    frame.maxX = std::max<int>(frame.maxX, point.x);
    frame.maxY = std::max<int>(frame.maxY, point.y);
}

// Squares drawn over the wires and the frame, so that a marked corner is
// seen whole wherever lines run through it.
void PaintCornerMarks(CDC& dc, const std::vector<CPoint>& marked, COLORREF colour)
{
    for (const CPoint point : marked)
        dc.FillSolidRect(point.x - 3, point.y - 3, 6, 6, colour);
}

} // namespace

// Null counts as not shown. Scene visibility plays no part here; IsObjectDrawn adds that test.
bool CTextureWindow::IsObjectShown(const SceneObject* record)
{
    return record && IsUvObjectShown(*record, g_currentMaterial);
}

// Narrower than IsObjectShown: an object without the shown flag drops out only while hideHidden is
// set.
bool CTextureWindow::IsObjectDrawn(const SceneObject& object) const
{
    return IsObjectShown(&object) && ((object.flags & kSceneShown) || !hideHidden);
}

// Runs one action on the scene with the texture's size in pixels, then does the follow-up that
// click and hover need. Without a current texture nothing runs. The result is 0 in every case, so
// callers learn the outcome from the window's fields, such as hover.
int CTextureWindow::DoMouseAction(int code, UINT keyFlags, UvSelectionFrame* actionFrame)
{
    const CBitmap* texture = CurrentTexture();
    if (!texture)
        return 0;
    const CSize size = texture->GetSize();
    // The high bit means that the key is down now; Alt has no bit in the mouse key flags, so it is
    // read separately.
    const bool alt = GetAsyncKeyState(VK_MENU) & 0x8000;
    RunUvAction(*this, SceneObjectTable, g_currentMaterial, size.cx, size.cy, code, keyFlags, alt, actionFrame);
    // The projection window lists the current object only, so a click on another object must not
    // scroll it.
    if (code == kUvClick && lastClickedObject >= 0 && lastClickedObject == g_objectWindow.currentRow)
        g_projectionWindow.EnsureVisible(lastClickedProjection);
    if (code == kUvHover)
        SetCursor(HoverCursor(hover));
    return 0;
}

// For edits that come from outside a drag. Any running drag is finished first, so the snapshot
// holds its end state and the new edit becomes a step of its own.
void CTextureWindow::TakeUndoSnapshot()
{
    EndDragForEdit();
    TakeUvUndoSnapshot(g_editorCore);
}

// Ends a running drag, then swaps the UV state with the stored one. When there is nothing to swap,
// the corner marks and the other windows stay as they are; otherwise the marks are cleared and the
// projection list and the 3D view are brought up to date.
void CTextureWindow::SwapUndoSnapshot(bool redo)
{
    EndDragForEdit();
    if (!SwapUvUndoSnapshot(g_editorCore, redo))
        return;
    DoMouseAction(kUvClearCorners, 0, nullptr);
    Invalidate(FALSE);
    g_projectionWindow.ShowObject(g_objectWindow.currentRow);
    g_editorCore.meshReady = 1;
    g_3dViewWindow.RenderFrame();
    cylinderMapped = 0;
}

// Finds the box around the vertices of the selected projections, in the coordinates of the
// position array. It tests IsObjectShown and not IsObjectDrawn, so objects that hideHidden keeps
// off the screen still count. With nothing selected the minimum stays at 1e30 and the maximum at
// -1e30, which a caller can recognise by minimum exceeding maximum.
void CTextureWindow::GetSelectionBounds3D(Vector3& minimum, Vector3& maximum) const
{
    minimum = {1e30f, 1e30f, 1e30f};
    maximum = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& record = SceneObjectTable.records[i];
        if (!IsObjectShown(&record) || !record.positions || !record.triangles)
            continue;
        for (int p = 0; p < record.projectionCount; ++p) {
            const ProjectionRecord& projection = record.projections[p];
            if (!(projection.flags & kProjectionSelected))
                continue;
            // The range is cut at the record's face count: first triangle 90 with a count of 20 in
            // a record of 100 faces visits 90 to 99.
            const int end = std::min<int>(projection.firstTriangle + projection.triangleCount, record.faceCount);
            for (int t = projection.firstTriangle; t < end; ++t) {
                for (int c = 0; c < 3; ++c) {
                    const int vertex = record.triangles[3 * t + c];
                    if (vertex >= record.vertexCount)
                        continue;
                    const float* q = record.positions + 3 * vertex;
                    minimum = {std::min(minimum.x, q[0]), std::min(minimum.y, q[1]), std::min(minimum.z, q[2])};
                    maximum = {std::max(maximum.x, q[0]), std::max(maximum.y, q[1]), std::max(maximum.z, q[2])};
                }
            }
        }
    }
}

int CTextureWindow::OnCreate(CREATESTRUCT*)
{
    // The next viewer must be kept, since OnDestroy needs it to close the gap in the clipboard
    // chain when this window leaves.
    nextClipboardViewer = SetClipboardViewer(this);
    return 0;
}

void CTextureWindow::OnDestroy()
{
    SaveLayoutWithStoredVisibility(*this, "TextureWindow");
    RegistryKey key;
    // The colours are stored only when the key can be opened or created; a failure skips them and
    // the rest of the shutdown goes on.
    if (key.Create(HKEY_CURRENT_USER, kTextureWindowKey)) {
        const std::uint32_t showInfo = 0;
        key.SetDword("bgcolor", &bgcolor);
        key.SetDword("linecolor", &linecolor);
        key.SetDword("slinecolor", &slinecolor);
        key.SetDword("objlinecolor", &objlinecolor);
        key.SetDword("show info", &showInfo);
    }
    ChangeClipboardChain(this, nextClipboardViewer);
}

BOOL CTextureWindow::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area itself, so erasing first would only add flicker.
    return FALSE;
}

// A non-null texture requires a current material, because its name is read from there;
// CurrentTexture guarantees this for OnPaint.
void CTextureWindow::SetTitle(const CBitmap* texture)
{
    std::string title = kNoTextureTitle;
    if (texture) {
        title = "\"" + g_currentMaterial->currentTextureName + "\"";
        if (g_editorCore.IsAutoClipboard())
            title += " <auto>";
    }
    // OnPaint comes through here on each repaint, so the window text is set only when it really
    // changes.
    if (title != title_) {
        title_ = title;
        SetWindowText(title.c_str());
    }
}

void CTextureWindow::ShowNoTexture()
{
    SetTitle(nullptr);
    Invalidate(FALSE);
}

// Draws the texture at the pan position in its zoomed size w by h, once or tiled over the client
// area. Both sizes must be at least 1, as the tiling divides by them; OnPaint ensures that. With
// showTexture off, a black rectangle takes the texture's place.
void CTextureWindow::PaintTexture(CDC& dc, const CBitmap& texture, const CRect& client, int w, int h)
{
    const CSize size = texture.GetSize();
    if (!showTexture) {
        dc.FillSolidRect(panX, panY, w, h, 0);
        return;
    }
    const QImage picture = OpaqueView(texture.image);
    if (!tiles) {
        dc.DrawImage(panX, panY, w, h, picture, 0, 0, size.cx, size.cy);
        return;
    }
    // The first tile starts left of and above the client area while staying in step with the pan:
    // panX 250 with w 100 gives 50 - 100 = -50.
    const int x0 = panX % w - w, y0 = panY % h - h;
    // Counts the copies the loops below would draw. With x0 at -50, w 100 and a client 500 wide
    // this is 650 / 100 + 1 = 7, the tiles from -50 to 550.
    const long long columns = (static_cast<long long>(client.right) + w - x0) / w + 1;
    const long long rows = (static_cast<long long>(client.bottom) + h - y0) / h + 1;
    if (columns * rows > kMostTileStretches) {
        // one copy stretched, then repeated as a pattern from the first tile's corner
        const QImage tile = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QBrush pattern(tile);
        // A brush pattern starts at the painter's origin, so it is shifted to the first tile's
        // corner to match the position the separate copies would have.
        pattern.setTransform(QTransform::fromTranslate(x0, y0));
        dc.Painter()->fillRect(QRect(0, 0, client.Width(), client.Height()), pattern);
        return;
    }
    for (long long y = y0; y <= client.bottom + h; y += h)
        for (long long x = x0; x <= client.right + w; x += w)
            dc.DrawImage(static_cast<int>(x), static_cast<int>(y), w, h, picture, 0, 0, size.cx, size.cy);
}

// Draws the triangles of mapped, unhidden projections and widens the frame around the corners that
// are marked or belong to a selected projection. The marked corners are returned rather than
// drawn, so that OnPaint can put them on top of the frame. OnPaint must reset the frame before
// this call, as it only ever grows here.
std::vector<CPoint> CTextureWindow::PaintWires(CDC& dc, int width, int height)
{
    std::vector<CPoint> marked;
    CPen line(PS_SOLID, 1, linecolor), other(PS_SOLID, 1, objlinecolor), selected(PS_SOLID, 1, slinecolor);
    CPen highlight(PS_DOT, 2, kHighlightPenColour);
    for (int i = 0; i < SceneObjectTable.count; ++i) {
        const SceneObject& record = SceneObjectTable.records[i];
        if (!IsObjectDrawn(record) || !record.uvs || !record.triangles || !record.faces)
            continue;
        for (int p = 0; p < record.projectionCount; ++p) {
            const ProjectionRecord& projection = record.projections[p];
            if (!(projection.flags & kProjectionMapped) || (projection.flags & kProjectionHidden))
                continue;
            const bool projectionSelected = projection.flags & kProjectionSelected;
            // Selection takes precedence over the current row, so a selected projection has the
            // selected colour in whichever object it lies.
            CPen* pen = projectionSelected ? &selected : i == g_objectWindow.currentRow ? &line : &other;
            const int end = std::min<int>(projection.firstTriangle + projection.triangleCount, record.faceCount);
            for (int t = projection.firstTriangle; t < end; ++t) {
                const std::uint16_t* corner = record.triangles + 3 * t;
                // The corner values index the UV array, which is read per vertex, so one index out
                // of range drops the whole triangle.
                if (corner[0] >= record.vertexCount || corner[1] >= record.vertexCount || corner[2] >= record.vertexCount)
                    continue;
                dc.SelectObject(t == pickedTriangle && projectionSelected ? &highlight : pen);
                POINT outline[4];
                for (int c = 0; c < 3; ++c) {
                    const float* uv = record.uvs + 2 * corner[c];
                    const CPoint point = UvToClient(*this, width, height, uv[0], uv[1]);
                    outline[c] = point;
                    const bool cornerMarked = record.faces[t].cornerMarks[c];
                    if (cornerMarked)
                        marked.push_back(point);
                    if (cornerMarked || projectionSelected)
                        Widen(frame, point);
                }
                // Polyline does not close a shape, so the first corner is repeated as the fourth
                // point.
                outline[3] = outline[0];
                dc.Polyline(outline, 4);
            }
        }
    }
    // The pens are local to this function and must be out of the device context before they are
    // destroyed.
    dc.SelectObject(static_cast<CPen*>(nullptr));
    return marked;
}

// Composes the picture in an off-screen bitmap and copies it over in one go, which avoids flicker.
// The layers go from back to front: background, texture, rubber band, wires, frame, corner marks
// and weld circle.
void CTextureWindow::OnPaint()
{
    // Created before the reentry test, because it is what validates the update region; without it
    // a nested paint message would keep coming back.
    CPaintDC dc(this);
    if (painting_)
        return;
    painting_ = true;
    CRect client;
    GetClientRect(&client);
    bgcolor = GetSysColor(COLOR_BTNFACE);
    const CBitmap* texture = CurrentTexture();
    SetTitle(texture);
    if (!texture) {
        dc.FillSolidRect(client, bgcolor);
    } else {
        const CSize size = texture->GetSize();
        // A small zoom can bring a side down to zero: 64 pixels at 0.01 is 0.64, cut to 0 and
        // raised to 1. PaintTexture divides by these values.
        const int w = std::max(1, Saturate(size.cx * zoom)), h = std::max(1, Saturate(size.cy * zoom));
        // Clears the last paint's bounds, so that the frame can shrink or vanish when the
        // selection changes.
        frame.minX = frame.minY = UvSelectionFrame::kNoScreenMin;
        frame.maxX = frame.maxY = UvSelectionFrame::kNoScreenMax;
        CBitmap back;
        back.CreateBitmap(client.Width(), client.Height());
        CDC buffer;
        buffer.CreateCompatibleDC(&dc);
        buffer.SelectObject(&back);
        buffer.FillSolidRect(client, bgcolor);
        buffer.SetStretchBltMode(COLORONCOLOR);
        PaintTexture(buffer, *texture, client, w, h);
        if (drag == kUvDragRubberBand) {
            // The band may be pulled up or left from the press point, so its corners are sorted
            // first.
            buffer.DrawFocusRect(CRect(std::min(pressX, pointerX), std::min(pressY, pointerY),
                                       std::max(pressX, pointerX), std::max(pressY, pointerY)));
        }
        std::vector<CPoint> marked;
        // The reflection slot shows no wires. The frame then keeps its cleared bounds and is not
        // drawn either.
        if (g_currentMaterial->currentTextureSlot != kMapReflection)
            marked = PaintWires(buffer, size.cx, size.cy);
        if (frame.HasScreenBounds()) {
            CPen framePen(PS_DOT, 0, kFramePenColour);
            buffer.SelectObject(&framePen);
            buffer.SetBkColor(RGB(255, 255, 255));
            const POINT outline[5] = {{frame.minX, frame.minY}, {frame.maxX, frame.minY}, {frame.maxX, frame.maxY},
                                      {frame.minX, frame.maxY}, {frame.minX, frame.minY}};
            buffer.Polyline(outline, 5);
            buffer.SelectObject(static_cast<CPen*>(nullptr));
        }
        PaintCornerMarks(buffer, marked, slinecolor);
        if (showWeldCircle) {
            CPen highlight(PS_DOT, 2, kHighlightPenColour);
            buffer.SelectObject(&highlight);
            buffer.SelectStockObject(NULL_BRUSH);
            // Centred on the frame's top left corner, or on the texture's origin when nothing has
            // widened the frame.
            const int cx = frame.minX == UvSelectionFrame::kNoScreenMin ? panX : frame.minX;
            const int cy = frame.minY == UvSelectionFrame::kNoScreenMin ? panY : frame.minY;
            // The radius is a fraction of the texture side, less half a zoomed pixel: side 256,
            // weldRadius 0.0625 and zoom 2 give 32 - 1 = 31. Textures that are not square give an
            // ellipse.
            const int rx = Saturate(size.cx * static_cast<double>(weldRadius) * zoom - zoom / 2);
            const int ry = Saturate(size.cy * static_cast<double>(weldRadius) * zoom - zoom / 2);
            buffer.Ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
            buffer.SelectObject(static_cast<CPen*>(nullptr));
        }
        buffer.SelectObject(static_cast<CBitmap*>(nullptr));
        dc.DrawImage(0, 0, client.Width(), client.Height(), back.image, 0, 0, client.Width(), client.Height());
        // The 3D view is redrawn with each paint of a texture, so handlers that change UVs only
        // need to invalidate this window.
        g_3dViewWindow.RenderFrame();
        UpdateFunctionWindowCursorInfo();
    }
    // Still under painting_, so a paint that this call might set off returns early instead of
    // recursing.
    CenterViewOnSelectedProjections();
    painting_ = false;
}

// Zooms around the middle of the client area in steps of 0.2 from zoom 1 upwards and 0.1 below it:
// one notch down takes 1.0 to 0.8, the next to 0.7. A delta under 120 counts as no notch.
BOOL CTextureWindow::OnMouseWheel(UINT, short delta, CPoint)
{
    const int notches = delta / 120;
    const double old = zoom;
    const double zoomed = old + notches * (old >= 1.0 ? 0.2 : 0.1);
    // A step that would end below the smallest zoom is refused whole: four notches down at 0.3
    // would give -0.1, so zoom and pan both stay.
    if (zoomed < static_cast<double>(0.001f))
        return TRUE;
    if (old > 0) {
        CRect client;
        GetClientRect(&client);
        const double cx = client.Width() / 2, cy = client.Height() / 2, r = zoomed / old;
        // Scales the distance from the middle to the texture's origin, so the point in the middle
        // stays put: middle 200, panX 100 and a ratio of 1.2 give 200 - 120 = 80.
        panX = Saturate(cx - (cx - panX) * r);
        panY = Saturate(cy - (cy - panY) * r);
    }
    zoom = zoomed;
    Invalidate(FALSE);
    return TRUE;
}

void CTextureWindow::OnMButtonDown(UINT, CPoint point)
{
    panFrom_ = point;
    // Capture keeps the moves coming when the pointer leaves the window during a pan.
    SetCapture();
}

void CTextureWindow::OnMButtonUp(UINT, CPoint)
{
    ReleaseCapture();
}

// Arrow keys reuse the move action: the press point is set to zero and the pointer to the step, so
// their difference is the distance to move.
void CTextureWindow::OnKeyDown(UINT key, UINT, UINT flags)
{
    int dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT: dx = -1; break;
    case VK_UP: dy = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_DOWN: dy = 1; break;
    default: return;
    }
    // a held key's run is one step, unless a drag came in between
    if (!(flags & KF_REPEAT) || drag != kUvDragNone)
        TakeUndoSnapshot();
    pressX = pressY = 0;
    // One client pixel per key press, or one texture pixel when alignToPixel is set. Since ceil
    // rounds negative values towards zero, a negative step takes one more off: at zoom 2.5 right
    // gives 3 and left gives -2 - 1 = -3.
    auto step = [this](int d) {
        if (!alignToPixel)
            return d;
        const int c = d < 0 && std::fabs(zoom - 1.0) > 0.1 ? 1 : 0;
        return Saturate(std::ceil(d * zoom)) - c;
    };
    pointerX = step(dx);
    pointerY = step(dy);
    DoMouseAction(kUvMove, 0, nullptr);
    Invalidate(FALSE);
}

// Chooses the drag from what lies under the pointer, the tool and the modifiers. Empty ground or
// the select tool starts a rubber band, unless selectById and lockProjectionPosition are both set.
void CTextureWindow::OnLButtonDown(UINT flags, CPoint point)
{
    pressX = pointerX = point.x;
    pressY = pointerY = point.y;
    moved = 0;
    dragEndedByKey_ = false;
    const bool shift = flags & MK_SHIFT, ctrl = flags & MK_CONTROL;
    if (hover == 0 || tool == kUvToolSelect) {
        if (!(selectById && lockProjectionPosition))
            drag = kUvDragRubberBand;
    } else {
        if (tool == kUvToolMove && !shift && !ctrl) {
            drag = kUvDragMove;
        } else if (tool == kUvToolRotate && !shift && !ctrl) {
            DoMouseAction(kUvMeasure, flags, &frame);
            drag = kUvDragRotate;
        } else if (tool == kUvToolScale && !ctrl) {
            DoMouseAction(kUvMeasure, flags, &frame);
            // The scale needs the bounds as they were at the press, while each repaint during the
            // drag rebuilds the frame from the changed UVs.
            scaleStartBounds[0] = frame.minX;
            scaleStartBounds[1] = frame.minY;
            scaleStartBounds[2] = frame.maxX;
            scaleStartBounds[3] = frame.maxY;
            drag = kUvDragScale;
        }
        // Runs after the tool's choice and overrides it: a plain press on a corner with the rotate
        // tool becomes a move. With Shift or Ctrl the press only picks, and no drag follows.
        if (hover == 1 || ctrl || (shift && tool != kUvToolScale)) {
            DoMouseAction(kUvPickCorner, flags, nullptr);
            drag = !shift && !ctrl ? kUvDragMove : kUvDragNone;
        }
    }
    // TakeUndoSnapshot would not do here, as it would end the drag that has just been set.
    if (drag != kUvDragNone)
        TakeUvUndoSnapshot(g_editorCore); // the drag's own step
    SetCapture();
}

void CTextureWindow::OnMouseMove(UINT flags, CPoint point)
{
    pointerOver = 1;
    moved = 1;
    if (!HasCurrentMaterial())
        return;
    // Panning comes before the left button and returns, so a drag in progress waits while the
    // middle button is held. Each move adds only the distance since the last one.
    if (flags & MK_MBUTTON) {
        panX = Saturate(static_cast<double>(panX) + point.x - panFrom_.x);
        panY = Saturate(static_cast<double>(panY) + point.y - panFrom_.y);
        panFrom_ = point;
        Invalidate(FALSE);
        return;
    }
    if (flags & MK_LBUTTON) {
        if (drag == kUvDragMove) {
            const int step = zoom <= 1.0 ? 1 : Saturate(std::trunc(zoom));
            const long long dx = static_cast<long long>(point.x) - pressX, dy = static_cast<long long>(point.y) - pressY;
            // With alignToPixel, small moves leave the press point alone, so they add up until
            // they exceed the step: at zoom 3.7 the step is 3 and the fourth pixel triggers the
            // move.
            if (!alignToPixel || std::llabs(dx) > step || std::llabs(dy) > step) {
                pointerX = alignToPixel ? Saturate(static_cast<double>(point.x) + dx % step) : point.x;
                pointerY = alignToPixel ? Saturate(static_cast<double>(point.y) + dy % step) : point.y;
                DoMouseAction(kUvMove, flags, nullptr);
                Invalidate(FALSE);
                // The press point follows the pointer, so each move action covers only the newest
                // stretch. Rotate and scale keep theirs and work from the whole distance.
                pressX = point.x;
                pressY = point.y;
            }
        } else if (drag == kUvDragRotate) {
            pointerX = point.x;
            pointerY = point.y;
            // Only vertical travel turns the selection: 40 pixels below the press point give an
            // angle of 20.
            frame.angle = static_cast<float>((static_cast<double>(point.y) - pressY) * 0.5);
            DoMouseAction(kUvRotate, flags, &frame);
            Invalidate(FALSE);
        } else if (drag == kUvDragScale) {
            pointerX = point.x;
            pointerY = point.y;
            DoMouseAction(kUvScale, flags, &frame);
            Invalidate(FALSE);
        } else if (drag == kUvDragRubberBand) {
            pointerX = point.x;
            pointerY = point.y;
            Invalidate(FALSE);
        }
    } else if (drag == kUvDragRubberBand) {
        // The button is up although a band is still open, so its release never arrived here; the
        // band is dropped without selecting.
        drag = kUvDragNone;
        Invalidate(FALSE);
    }
    pointerX = point.x;
    pointerY = point.y;
    // Outside a drag only, so that the hover pass does not replace the state the drag was started
    // from.
    if (drag == kUvDragNone)
        DoMouseAction(kUvHover, flags, nullptr);
}

void CTextureWindow::OnLButtonUp(UINT flags, CPoint point)
{
    // Reads and clears the flag in one step. A drag that an edit already ended must not end twice,
    // but the next release has to count again.
    if (!std::exchange(dragEndedByKey_, false))
        EndDrag(flags, point);
    ReleaseCapture();
}

void CTextureWindow::EndDragForEdit()
{
    // a drag is one step: an edit, undo or redo ends it as its release
    // would, so that the step holds the state at the press and the one at
    // its end, and no later pointer move recomputes the drag over the edit
    if (drag == kUvDragNone)
        return;
    EndDrag(0, CPoint(pointerX, pointerY));
    dragEndedByKey_ = true;
}

// Finishes a left press, whether a drag or a plain click, and leaves no drag active. It serves
// both the real release and EndDragForEdit, which passes the last pointer position.
void CTextureWindow::EndDrag(UINT flags, CPoint point)
{
    if (selectById && hover == 1)
        DoMouseAction(kUvClearCorners, flags, nullptr);
    if (drag == kUvDragRubberBand || !moved) {
        // An open band keeps the corner of its last move, the one that was drawn; otherwise the
        // release point is taken.
        if (drag != kUvDragRubberBand) {
            pointerX = point.x;
            pointerY = point.y;
        }
        DoMouseAction(kUvRubberBand, flags, nullptr);
        if (selectById) {
            // Horizontal and vertical travel are added: 2 and 2 still make a click, 3 and 2 do
            // not. A larger band unselects the projections.
            if (std::abs(pointerX - pressX) + std::abs(pointerY - pressY) < 5)
                DoMouseAction(kUvClick, flags, nullptr);
            else
                g_projectionWindow.SelectAll(false);
        }
    }
    if (drag == kUvDragRotate || drag == kUvDragScale)
        DoMouseAction(kUvSnap, flags, nullptr);
    g_projectionWindow.Invalidate(FALSE);
    drag = kUvDragNone;
    Invalidate(FALSE);
}

void CTextureWindow::OnRButtonUp(UINT flags, CPoint)
{
    DoMouseAction(kUvClearCorners, flags, nullptr);
    g_projectionWindow.SelectAll(false);
    // The hover pass runs after the clearing, so that hover and the cursor reflect the emptied
    // selection.
    DoMouseAction(kUvHover, flags, nullptr);
    g_projectionWindow.Invalidate(FALSE);
    Invalidate(FALSE);
}

BOOL CTextureWindow::OnSetCursor(CWnd*, UINT hitTest, UINT)
{
    // FALSE leaves borders and title bar to the default handling, which shows their own cursors.
    if (hitTest != HTCLIENT)
        return FALSE;
    // the pointer's move runs the hover pass; here its cursor stays
    SetCursor(HoverCursor(hover));
    AutoFocus(*this);
    return TRUE;
}

// Keeps the docked function window against this window's right edge, with their tops level. Its
// size, stacking order and activation are left alone. Both OnMove and OnSize call this, since
// either can shift the right edge.
void CTextureWindow::FollowWithFunctionWindow()
{
    if (g_editorCore.workMode != kWorkModeMeshes || !IsFunctionWindowDocked())
        return;
    CRect rect;
    GetWindowRect(&rect);
    g_functionWindow.SetWindowPos(nullptr, rect.right, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTextureWindow::OnMove(int, int)
{
    FollowWithFunctionWindow();
}

void CTextureWindow::OnSize(UINT, int, int)
{
    FollowWithFunctionWindow();
}
