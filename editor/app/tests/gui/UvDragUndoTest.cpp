// Undo and Redo keys pressed while a drag in the texture window is under
// way, in the editor started on the sample crate, through the key and mouse
// events a person gives.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/SceneRecords.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvActions.h"
#include "platform/mfc/Accelerators.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <vector>

namespace {

class UvDragUndoTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        ASSERT_TRUE(StartOnTheCrate());
        InstallAcceleratorFilter();
    }

    static QWidget* TextureWidget() { return g_textureWindow.GetWidget(); }
    static std::vector<float> CrateUvs()
    {
        const SceneObject& crate = SceneObjectTable.records[g_objectWindow.currentRow];
        return {crate.uvs, crate.uvs + 2 * crate.vertexCount};
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::keyClick(TextureWidget(), key, keys);
        QApplication::processEvents();
    }
    // The client point of a UV on the 128 x 128 crate texture.
    static QPoint At(float u, float v)
    {
        const CPoint p = UvToClient(g_textureWindow, 128, 128, u, v);
        return {p.x, p.y};
    }
    // A pointer move, with the buttons held.
    static void MoveTo(QPoint point, Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(point), TextureWidget()->mapToGlobal(QPointF(point)),
                          Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(TextureWidget(), &event);
    }
    static void DragTo(QPoint point) { MoveTo(point, Qt::LeftButton); }
};

} // namespace

// A drag is one undo step, whatever key comes during it: after the release,
// Undo gives back the UVs at the press and Redo those at the drag's end.
TEST_F(UvDragUndoTest, AnUndoKeyDuringADragEndsTheDragFirst)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers keys;
        bool endsDrag; // else it has nothing to do: a drag leaves nothing to redo
    };
    const Case cases[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, true},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, true},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, false},
    };
    boxes.Answer(IDNO); // the changed mesh is not saved at the end
    ASSERT_EQ(SceneObjectTable.records[g_objectWindow.currentRow].name, "crate");
    ASSERT_FALSE(g_textureWindow.alignToPixel);
    QWidget* widget = TextureWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // a click selects the side under the pointer; R the Rotate tool
        MoveTo(At(0.2f, 0.7f));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, At(0.2f, 0.7f));
        Key(Qt::Key_R);
        ASSERT_EQ(g_textureWindow.tool, kUvToolRotate);
        const std::vector<float> opened = CrateUvs();
        Key(Qt::Key_Right); // an earlier edit
        const std::vector<float> pressed = CrateUvs();
        ASSERT_NE(pressed, opened);

        const QPoint centre = At(0.5f, 0.5f);
        widget->grab(); // a paint: it measures the selection's frame
        MoveTo(centre);
        ASSERT_EQ(g_textureWindow.hover, 8) << "inside the selection's frame";
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, centre);
        DragTo(centre + QPoint(0, 40));
        const std::vector<float> halfway = CrateUvs();
        ASSERT_NE(halfway, pressed);
        Key(c.key, c.keys);
        EXPECT_EQ(CrateUvs(), c.endsDrag ? pressed : halfway);
        DragTo(centre + QPoint(0, 100));
        const std::vector<float> moved = CrateUvs();
        if (c.endsDrag)
            EXPECT_EQ(moved, pressed) << "the drag has ended";
        else
            EXPECT_NE(moved, halfway) << "the drag goes on";
        const std::vector<float> released = c.endsDrag ? halfway : moved;
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, centre + QPoint(0, 100));
        if (c.endsDrag)
            Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(CrateUvs(), released);

        // the last Redo has nothing left to redo
        const std::vector<std::vector<float>> walk = {pressed, opened, pressed, released, released};
        const Qt::Key keys[] = {Qt::Key_Z, Qt::Key_Z, Qt::Key_Y, Qt::Key_Y, Qt::Key_Y};
        for (std::size_t k = 0; k < walk.size(); ++k) {
            Key(keys[k], Qt::ControlModifier);
            EXPECT_EQ(CrateUvs(), walk[k]) << "step " << k;
        }
        QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, At(0.2f, 0.7f)); // clears the selection
    }
}
