/*
 * Tests the window that draws a material's texture with the UV wires over it, and the editing of
 * UVs by mouse, wheel and arrow keys. The fixture puts known triangles on a 256 x 256 texture, so
 * expected pixels follow from UV times 256, zoom and pan. Marked corners, projection flags and UVs
 * live in SceneObjectTable, while zoom, pan, hover and drag state live on the global window. Input
 * goes to the widget as Qt events, and a paint through Grab often comes first because the pointer
 * handling uses the selection frame from the last paint.
 */
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvActions.h"
#include "editor/uv/tests/gui/UvWindowFixture.h"
#include "foundation/RegistryKey.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <array>

namespace {

constexpr const char* kTextureWindowKey = "Software\\Brakmoor\\Dravolinth2000\\TextureWindow";

// The sample's stone objects on a 256 x 256 texture in a 690 x 600 window:
// box's projection 0 at the fixture's UVs, its projection 1 moved right by
// 0.5, lid's projection moved down by 0.5.
class TextureWindowTest : public UvWindowTest {
protected:
    void SetUp() override
    {
        UvWindowTest::SetUp();
        CreateObjectWindow(185, 267);
        CreateProjectionWindow(400);
        OpenSample();
        texture.CreateBitmap(256, 256);
        texture.image.fill(QColor(20, 40, 60));
        // The material now points at a member of the fixture, so this pointer must not be used
        // once the test object is gone.
        g_currentMaterial->currentImage = &texture;
        g_currentMaterial->currentTextureName = "walls\\stone";
        Place(1, 0, 0, 0);
        Place(1, 1, 0.5f, 0);
        Place(2, 0, 0, 0.5f);
        ASSERT_TRUE(g_textureWindow.CreateEx(WS_EX_CLIENTEDGE, "Textures", kToolStyle & ~WS_VSCROLL, 445, 71, 690,
                                             600, nullptr, 0, CS_DBLCLKS | CS_NOCLOSE));
    }
    void TearDown() override
    {
        g_textureWindow.DestroyWindow();
        // The window is a global that outlives the test. Assigning a fresh value to its
        // UvEditState part keeps the edit state of one test out of the next.
        static_cast<UvEditState&>(g_textureWindow) = UvEditState{};
        UvWindowTest::TearDown();
    }
    // Mapped, unselected, moved by (du, dv).
    static void Place(int record, int projection, float du, float dv)
    {
        SceneObject& o = SceneObjectTable.records[record];
        ProjectionRecord& p = o.projections[projection];
        // A plain assignment, so selected and hidden flags left from the scene are cleared as
        // well.
        p.flags = kProjectionMapped;
        for (std::uint32_t t = p.firstTriangle; t < p.firstTriangle + p.triangleCount; ++t)
            for (int c = 0; c < 3; ++c) {
                // Triangles hold three vertex indices each and uvs two floats per vertex, so
                // corner c of triangle t has its u at uvs[2 * triangles[3 * t + c]]. Where
                // triangles share a vertex, the last write stands.
                float* uv = o.uvs + 2 * o.triangles[3 * t + c];
                const int k = c;
                // The corners (0.1, 0.1), (0.4, 0.1) and (0.1, 0.4) are texels 25.6 and 102.4 of
                // 256. The offsets of 0.5 used in SetUp move a triangle by 128 texels, so the
                // three placed groups do not overlap.
                static const float corners[6] = {0.1f, 0.1f, 0.4f, 0.1f, 0.1f, 0.4f};
                uv[0] = corners[2 * k] + du;
                uv[1] = corners[2 * k + 1] + dv;
            }
    }
    // The pointer is put at (100, 100), well off the client centre, so a zoom about the pointer
    // would give a different pan from one about the centre.
    static void Wheel(int delta)
    {
        QWidget* widget = g_textureWindow.GetWidget();
        const QPointF inside(100, 100);
        QWheelEvent event(inside, widget->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }
    // With repeat set, the event is what Qt sends while a key is held down; the window tells a new
    // press from a continued one by it.
    static void Key(int key, bool repeat)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(g_textureWindow.GetWidget(), &event);
    }
    // A pointer move with the left button held.
    static void Drag(QPoint point, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QWidget* widget = g_textureWindow.GetWidget();
        // In a Qt move event the button that changed is NoButton, and the held button goes into
        // the buttons argument.
        QMouseEvent event(QEvent::MouseMove, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::NoButton,
                          Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &event);
    }
    // A click where the pointer came to rest, as a hand gives it.
    static void Click(QPoint point, Qt::KeyboardModifiers keys)
    {
        QWidget* widget = g_textureWindow.GetWidget();
        // The move comes first so that the window has handled the pointer at this point before the
        // press arrives.
        QTest::mouseMove(widget, point);
        QTest::mouseClick(widget, Qt::LeftButton, keys, point);
    }
    // A drag with the left button from one point to another.
    static void DragFromTo(QPoint from, QPoint to, Qt::KeyboardModifiers keys)
    {
        QWidget* widget = g_textureWindow.GetWidget();
        QTest::mouseMove(widget, from);
        QTest::mousePress(widget, Qt::LeftButton, keys, from);
        // Two moves, by way of the midpoint, so the window sees a drag in progress and not a
        // single jump.
        Drag((from + to) / 2, keys);
        Drag(to, keys);
        QTest::mouseRelease(widget, Qt::LeftButton, keys, to);
    }
    // The client points of the corners of a triangle of the box.
    static std::array<QPoint, 3> BoxCorners(int triangle)
    {
        const SceneObject& box = SceneObjectTable.records[1];
        std::array<QPoint, 3> points;
        for (int c = 0; c < 3; ++c) {
            const float* uv = box.uvs + 2 * box.triangles[3 * triangle + c];
            // Uses the window's zoom and pan at the time of the call, so the points are stale once
            // either changes.
            const CPoint p = UvToClient(g_textureWindow, 256, 256, uv[0], uv[1]);
            points[c] = {p.x, p.y};
        }
        return points;
    }
    // With marks of 0 or 1 the sum counts the marked corners, and 3 means the whole triangle.
    static int MarksOf(int triangle)
    {
        const std::uint8_t* marks = SceneObjectTable.records[1].faces[triangle].cornerMarks;
        return marks[0] + marks[1] + marks[2];
    }
    // Pixels of the 6 x 6 square of a marked corner in that colour.
    static int SquarePixels(const QImage& shot, QPoint corner, COLORREF colour)
    {
        int count = 0;
        // Runs from 3 before the corner to 2 after it, 6 pixels each way, so a full square gives
        // 36.
        for (int y = corner.y() - 3; y < corner.y() + 3; ++y)
            for (int x = corner.x() - 3; x < corner.x() + 3; ++x)
                count += Pixel(shot, x, y) == colour;
        return count;
    }
    // The client point of a texel position at zoom 1, pan 0.
    static QPoint At(float texelU, float texelV)
    {
        const CPoint p = UvToClient(g_textureWindow, 256, 256, texelU / 256, texelV / 256);
        return {p.x, p.y};
    }

    CBitmap texture;
};

} // namespace

TEST_F(TextureWindowTest, WiresOfSelectedCurrentAndOtherObjects)
{
    SceneObjectTable.records[1].projections[1].flags |= kProjectionSelected;
    const QImage shot = Grab(g_textureWindow);
    // The points sit on the top edge of each triangle: x = 60 lies between 25.6 and 102.4, the
    // selected projection is 128 to the right and the lid 128 down.
    const QPoint box = At(60, 0.1f * 256), selected = At(60 + 128, 0.1f * 256), lid = At(60, 0.1f * 256 + 128);
    EXPECT_EQ(Pixel(shot, box.x(), box.y()), 0xFFFFFFu);
    // A COLORREF keeps red in its low byte, so 0x0000FF is red.
    EXPECT_EQ(Pixel(shot, selected.x(), selected.y()), 0x0000FFu);
    EXPECT_EQ(Pixel(shot, lid.x(), lid.y()), 0x94EC90u);
    EXPECT_EQ(Pixel(shot, 200, 200), RGB(20, 40, 60));
    // x = 400 is beyond the 256 pixels of the texture at zoom 1, so the background shows.
    EXPECT_EQ(Pixel(shot, 400, 100), GetSysColor(COLOR_BTNFACE));
    g_currentMaterial->flags &= static_cast<std::uint16_t>(~kMaterialAutoClipboard);
    Grab(g_textureWindow);
    EXPECT_EQ(g_textureWindow.GetWindowText(), "\"walls\\stone\"");
    g_currentMaterial->flags |= kMaterialAutoClipboard;
    Grab(g_textureWindow);
    EXPECT_EQ(g_textureWindow.GetWindowText(), "\"walls\\stone\" <auto>");
}

TEST_F(TextureWindowTest, AMarkedCornerDrawsWhereItsUvMaps)
{
    g_textureWindow.zoom = 2;
    g_textureWindow.panX = 10;
    g_textureWindow.panY = 20;
    SceneObject& box = SceneObjectTable.records[1];
    const int t = box.projections[0].firstTriangle;
    float* uv = box.uvs + 2 * box.triangles[3 * t];
    uv[0] = uv[1] = 0.5f;
    box.faces[t].cornerMarks[0] = 1;
    const QImage shot = Grab(g_textureWindow);
    // 0.5 * 256 * 2 plus the pan gives (266, 276), and the corner is drawn one pixel, half a texel
    // at this zoom, before that. Its square runs from 3 before (265, 275) to 2 after, so 262 and
    // 267 are inside and 269 is outside.
    for (const QPoint p : {QPoint(265, 275), QPoint(262, 272), QPoint(267, 277)})
        EXPECT_EQ(Pixel(shot, p.x(), p.y()), 0x0000FFu) << p.x() << "," << p.y();
    EXPECT_NE(Pixel(shot, 269, 279), 0x0000FFu);
    // One marked corner is the whole selection, so the frame's minimum is the corner itself.
    EXPECT_EQ(g_textureWindow.frame.minX, 265);
    EXPECT_EQ(g_textureWindow.frame.minY, 275);
}

// Ctrl+Shift marks the corners of the triangle under the pointer, for a
// click or where a drag from off the faces ends; Ctrl+Alt clears them; a
// plain drag from inside the selection's frame moves the marked vertices.
TEST_F(TextureWindowTest, CtrlShiftAndCtrlAltMarkAndClearTheTriangleUnderThePointer)
{
    // The box's projection 0 holds triangles 0 and 1, so t differs from both and the test can
    // check that they stay unmarked.
    const int t = SceneObjectTable.records[1].projections[1].firstTriangle;
    const std::array<QPoint, 3> corners = BoxCorners(t);
    // The mean of the corners lies inside the triangle. The second point has the same x, but y =
    // 150 is below the triangle's lower corner, near 102, and to the right of the lid.
    const QPoint inside = (corners[0] + corners[1] + corners[2]) / 3, offFaces(inside.x(), 150);
    // Looks through the whole scene, because marking corners must not select a projection
    // anywhere.
    const auto projectionSelected = [] {
        bool any = false;
        for (int i = 0; i < SceneObjectTable.count; ++i)
            for (int p = 0; p < SceneObjectTable.records[i].projectionCount; ++p)
                any = any || (SceneObjectTable.records[i].projections[p].flags & kProjectionSelected);
        return any;
    };
    Grab(g_textureWindow);
    Click(inside, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(MarksOf(t), 3);
    EXPECT_EQ(MarksOf(0) + MarksOf(1), 0);
    EXPECT_FALSE(projectionSelected());
    Click(inside, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(MarksOf(t), 0);
    // The press is off the faces, so the marks have to come from the triangle where the button is
    // released.
    DragFromTo(offFaces, inside, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(MarksOf(t), 3);
    EXPECT_FALSE(projectionSelected());
    Grab(g_textureWindow); // the frame the pointer finds the selection in
    // Copies of the number, since the drag writes into the same UV array.
    const float before = SceneObjectTable.records[1].uvs[2 * SceneObjectTable.records[1].triangles[3 * t]];
    DragFromTo(inside, inside + QPoint(16, 0), Qt::NoModifier);
    const float after = SceneObjectTable.records[1].uvs[2 * SceneObjectTable.records[1].triangles[3 * t]];
    // At zoom 1 a pixel is a texel, so 16 pixels move u by 16 / 256 = 0.0625.
    EXPECT_NEAR((after - before) * 256, 16.0, 1e-3);
    EXPECT_EQ(MarksOf(t), 3);
}

// A marked corner shows as a whole square of the selection colour, over the
// wires that run through it and over the selection's frame.
TEST_F(TextureWindowTest, MarkedCornersShowWholeOverWiresAndFrame)
{
    const int t = SceneObjectTable.records[1].projections[1].firstTriangle;
    const std::array<QPoint, 3> corners = BoxCorners(t);
    const QPoint inside = (corners[0] + corners[1] + corners[2]) / 3;
    Grab(g_textureWindow);
    Click(inside, Qt::ControlModifier | Qt::ShiftModifier);
    QImage shot = Grab(g_textureWindow);
    ASSERT_TRUE(g_textureWindow.frame.HasScreenBounds());
    for (const QPoint corner : corners)
        EXPECT_EQ(SquarePixels(shot, corner, 0x0000FF), 36) << corner.x() << "," << corner.y();
    Click(inside, Qt::ControlModifier | Qt::AltModifier);
    shot = Grab(g_textureWindow);
    EXPECT_FALSE(g_textureWindow.frame.HasScreenBounds());
    // Nothing else here is red: no projection is selected, so the wires through these corners have
    // another colour.
    for (const QPoint corner : corners)
        EXPECT_EQ(SquarePixels(shot, corner, 0x0000FF), 0) << corner.x() << "," << corner.y();
}

TEST_F(TextureWindowTest, WheelZoomsAboutTheClientCentre)
{
    struct Case {
        double from;
        int delta;
        double to;
    };
    // A notch adds or takes 0.2 from zoom 1.0 and 2.0, but takes 0.1 from 0.8. At 0.1 it goes no
    // lower, 119 is less than a notch, and 240 counts as two notches, 2.0 + 2 * 0.2 = 2.4.
    const Case cases[] = {{1.0, 120, 1.2}, {1.0, -120, 0.8}, {0.8, -120, 0.7}, {0.1, -120, 0.1}, {1.0, 119, 1.0},
                          {2.0, 240, 2.4}};
    CRect client;
    g_textureWindow.GetClientRect(&client);
    for (const Case& c : cases) {
        g_textureWindow.zoom = c.from;
        g_textureWindow.panX = g_textureWindow.panY = 0;
        Wheel(c.delta);
        EXPECT_NEAR(g_textureWindow.zoom, c.to, 1e-9) << c.from << " " << c.delta;
    }
    // the texel under the centre stays there
    g_textureWindow.zoom = 1.0;
    g_textureWindow.panX = g_textureWindow.panY = 0;
    Wheel(120);
    const double cx = client.Width() / 2;
    // The texel under the centre is (cx - panX) / zoom, which was cx at zoom 1 and pan 0. For
    // example, with cx = 340 the pan has to become 340 - 408 = -68, and (340 + 68) / 1.2 is 340
    // again. The tolerance leaves room for rounding.
    EXPECT_NEAR((cx - g_textureWindow.panX) / 1.2, cx, 1.0);
}

TEST_F(TextureWindowTest, TilesCoverTheClientAtANegativePan)
{
    g_textureWindow.tiles = 1;
    // The first copy starts 37 pixels left of the client and ends at x = 218, so the copies after
    // it have to reach the far edges.
    g_textureWindow.panX = -37;
    g_textureWindow.panY = -5;
    // Hides the projections so that no wire can cover a sampled pixel.
    for (int i = 0; i < SceneObjectTable.count; ++i)
        for (int p = 0; p < SceneObjectTable.records[i].projectionCount; ++p)
            SceneObjectTable.records[i].projections[p].flags |= kProjectionHidden;
    CRect client;
    g_textureWindow.GetClientRect(&client);
    // At 0.01 a copy of the texture is just 2.56 pixels wide, which tests the fill with tiles far
    // smaller than the client.
    for (double zoom : {1.0, 0.01}) {
        g_textureWindow.zoom = zoom;
        const QImage shot = Grab(g_textureWindow);
        for (const QPoint p : {QPoint(0, 0), QPoint(client.Width() - 1, 0), QPoint(0, client.Height() - 1),
                               QPoint(client.Width() - 1, client.Height() - 1), QPoint(300, 280)})
            EXPECT_EQ(Pixel(shot, p.x(), p.y()), RGB(20, 40, 60)) << zoom << " " << p.x() << "," << p.y();
    }
}

// A texture with alpha shows its colours unblended, whole, tiled and tiled
// as a pattern: pasting into the alpha channel leaves the picture as it was.
TEST_F(TextureWindowTest, ATextureWithAlphaIsShownOpaque)
{
    for (int i = 0; i < SceneObjectTable.count; ++i)
        for (int p = 0; p < SceneObjectTable.records[i].projectionCount; ++p)
            SceneObjectTable.records[i].projections[p].flags |= kProjectionHidden;
    struct Case {
        int alpha;
        std::uint8_t tiles;
        double zoom;
    };
    // Alpha 0 is the strictest case, since a blended picture would not show at all; 128 would give
    // a mixed colour.
    const Case cases[] = {{0, 0, 1.0}, {128, 0, 2.0}, {0, 1, 1.0}, {0, 1, 0.01}, {255, 0, 1.0}};
    for (const Case& c : cases) {
        texture.image = QImage(256, 256, QImage::Format_ARGB32);
        texture.image.fill(QColor(20, 40, 60, c.alpha));
        g_textureWindow.tiles = c.tiles;
        g_textureWindow.zoom = c.zoom;
        const QImage shot = Grab(g_textureWindow);
        EXPECT_EQ(Pixel(shot, 1, 1), RGB(20, 40, 60)) << c.alpha << " " << int(c.tiles) << " " << c.zoom;
        if (c.tiles) {
            // (600, 500) lies outside a single copy of the texture, so it is checked just for the
            // tiled cases.
            EXPECT_EQ(Pixel(shot, 600, 500), RGB(20, 40, 60)) << c.alpha << " " << c.zoom;
        }
    }
}

TEST_F(TextureWindowTest, ArrowKeysMoveTheSelectionAsOneStepPerRun)
{
    SceneObject& box = SceneObjectTable.records[1];
    const int t = box.projections[0].firstTriangle;
    box.faces[t].cornerMarks[0] = 1;
    const float* uv = box.uvs + 2 * box.triangles[3 * t];
    // A copy of the value, because uv points at the data that the keys change.
    const float before = uv[0];
    const int counter = g_editorCore.undoCounter;
    // One press and two repeats form one run: u moves three texels, while the undo counter rises
    // by 1.
    Key(Qt::Key_Right, false);
    Key(Qt::Key_Right, true);
    Key(Qt::Key_Right, true);
    EXPECT_EQ(g_editorCore.undoCounter, counter + 1);
    EXPECT_NEAR((uv[0] - before) * 256, 3.0, 1e-3);
    // A new press, not a repeat, so it starts a second undo step.
    Key(Qt::Key_Down, false);
    EXPECT_EQ(g_editorCore.undoCounter, counter + 2);
    // The first swap takes back the step down, the second the whole run to the right.
    g_textureWindow.SwapUndoSnapshot(false);
    g_textureWindow.SwapUndoSnapshot(false);
    // Looks the value up through box.uvs again instead of using the earlier pointer, so the check
    // does not depend on the undo leaving the array in place.
    EXPECT_FLOAT_EQ(box.uvs[2 * box.triangles[3 * t]], before);
}

TEST_F(TextureWindowTest, AlignedDragsMoveByWholeTexels)
{
    // At zoom 4 a texel is 4 pixels wide, so the drag below can move by less than one texel.
    g_textureWindow.zoom = 4;
    g_textureWindow.alignToPixel = 1;
    g_textureWindow.selectById = 0;
    SceneObject& box = SceneObjectTable.records[1];
    const int t = box.projections[0].firstTriangle;
    float* uv = box.uvs + 2 * box.triangles[3 * t];
    // 10.5 is the centre of a texel, and the aligned move has to keep the corner on a centre.
    uv[0] = uv[1] = 10.5f / 256;
    Grab(g_textureWindow);
    const CPoint corner = UvToClient(g_textureWindow, 256, 256, uv[0], uv[1]);
    QWidget* widget = g_textureWindow.GetWidget();
    QTest::mouseMove(widget, QPoint(corner.x, corner.y));
    EXPECT_EQ(g_textureWindow.hover, 1);
    // Nothing was marked before. Pressing on the corner under the pointer marks it and starts the
    // move in one step.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(corner.x, corner.y));
    EXPECT_EQ(g_textureWindow.drag, kUvDragMove);
    EXPECT_EQ(box.faces[t].cornerMarks[0], 1);
    Drag(QPoint(corner.x + 3, corner.y)); // within one texel: waits
    EXPECT_FLOAT_EQ(uv[0] * 256, 10.5f);
    Drag(QPoint(corner.x + 6, corner.y));
    // 6 pixels are 1.5 texels, and the corner lands a whole 2 texels on: 10.5 + 2 = 12.5. The
    // earlier 3 pixels were 0.75 of a texel and moved nothing.
    EXPECT_FLOAT_EQ(uv[0] * 256, 12.5f);
    EXPECT_FLOAT_EQ(uv[1] * 256, 10.5f);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(corner.x + 6, corner.y));
    EXPECT_EQ(g_textureWindow.drag, kUvDragNone);
    // a right click clears the whole selection
    SceneObjectTable.records[1].projections[1].flags |= kProjectionSelected;
    // The point is away from the marked corner, so the clearing does not depend on what lies under
    // the pointer.
    QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(box.faces[t].cornerMarks[0], 0);
    EXPECT_FALSE(SceneObjectTable.records[1].projections[1].flags & kProjectionSelected);
}

TEST_F(TextureWindowTest, DestroyWritesColoursAndTheStoredVisibility)
{
    g_textureWindow.objlinecolor = 0x123456;
    Grab(g_textureWindow);
    g_textureWindow.DestroyWindow();
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kTextureWindowKey));
    struct Value {
        const char* name;
        std::uint32_t expected;
    };
    // The width is that of the whole window as passed to CreateEx, not of the client area.
    const Value values[] = {{"bgcolor", GetSysColor(COLOR_BTNFACE)}, {"linecolor", 0xFFFFFF}, {"slinecolor", 0x0000FF},
                            {"objlinecolor", 0x123456}, {"show info", 0}, {"visible", 1}, {"width", 690}};
    for (const Value& v : values) {
        // Preset to a number that no constant in the table equals, so a value that was not stored
        // cannot pass.
        std::uint32_t read = 0xDEADBEEF;
        EXPECT_EQ(key.QueryValue(v.name, &read, sizeof read), 4u) << v.name;
        EXPECT_EQ(read, v.expected) << v.name;
    }
}
