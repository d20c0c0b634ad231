// Undo and Redo keys pressed while a drag in the texture window is under
// way, in the editor started on the sample crate, through the key and mouse
// events a person gives.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/SceneRecords.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/uv/UvActions.h"
#include "platform/mfc/Accelerators.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>

#include <cstdint>
#include <vector>

namespace {

class UvDragUndoTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        ASSERT_TRUE(StartOnTheCrate());
        InstallAcceleratorFilter();
        ASSERT_EQ(SceneObjectTable.records[g_objectWindow.currentRow].name, "crate");
        ASSERT_FALSE(g_textureWindow.alignToPixel);
        boxes.Answer(IDNO); // the changed mesh is not saved at the end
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

    // What an edit of the crate changes: its UVs (their count too) and its
    // projections' flags.
    struct CrateState {
        std::vector<float> uvs;
        std::vector<std::uint16_t> flags;
        friend bool operator==(const CrateState&, const CrateState&) = default;
    };
    static CrateState Crate()
    {
        const SceneObject& crate = SceneObjectTable.records[g_objectWindow.currentRow];
        CrateState state{CrateUvs(), {}};
        for (int p = 0; p < crate.projectionCount; ++p)
            state.flags.push_back(crate.projections[p].flags);
        return state;
    }
    // A click on the mesh toolbar's button.
    void Button(UINT id)
    {
        for (QAction* action : app->m_wndMeshToolBar.Bar()->actions())
            if (action->property("commandId").toUInt() == id)
                return action->trigger();
        ADD_FAILURE() << "no button " << id;
    }
    // The Rotate tool, the crate's first side selected and every corner of
    // its third side marked (both turn with a drag), and the pointer over
    // the texture's centre, inside the selection's frame.
    static QPoint ReadyToRotate()
    {
        Key(Qt::Key_R);
        SceneObject& crate = SceneObjectTable.records[g_objectWindow.currentRow];
        for (int p = 0; p < crate.projectionCount; ++p)
            crate.projections[p].flags &= static_cast<std::uint16_t>(~kProjectionSelected);
        crate.projections[0].flags |= kProjectionSelected;
        const ProjectionRecord& marked = crate.projections[2];
        for (std::uint32_t t = marked.firstTriangle; t < marked.firstTriangle + marked.triangleCount; ++t)
            for (std::uint8_t& mark : crate.faces[t].cornerMarks)
                mark = 1;
        const QPoint centre = At(0.45f, 0.55f);
        TextureWidget()->grab(); // a paint: it measures the selection's frame
        MoveTo(centre);
        EXPECT_EQ(g_textureWindow.hover, 8) << "inside the selection's frame";
        return centre;
    }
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

// An edit by key or button while a drag is under way ends the drag first, as
// the undo keys do: the drag is one undo step up to the edit, the edit one of
// its own, and no later pointer move turns the UVs again over the edit.
TEST_F(UvDragUndoTest, AnEditDuringADragEndsTheDragFirst)
{
    struct Case {
        const char* what;
        Qt::Key key; // or a button
        Qt::KeyboardModifiers keys;
        UINT button;
        bool changes; // the edit changes the crate
        bool held = false; // the key's repeat, held since before the press
    };
    const Case cases[] = {
        {"Right", Qt::Key_Right, Qt::NoModifier, 0, true},
        {"Right, held", Qt::Key_Right, Qt::NoModifier, 0, true, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 0, true},
        {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, 0, true},
        {"Ctrl+F2", Qt::Key_F2, Qt::ControlModifier, 0, true},
        {"Flip vertically", Qt::Key_unknown, Qt::NoModifier, ID_FLIP_VERTICALLY, true},
        {"Flip horizontally", Qt::Key_unknown, Qt::NoModifier, ID_FLIP_HORIZONTALLY, true},
        {"Rotate 90 degrees", Qt::Key_unknown, Qt::NoModifier, ID_ROTATE_90, true},
        {"Break", Qt::Key_unknown, Qt::NoModifier, ID_BREAK_SELECTED_VERTICES, true},
        {"Weld", Qt::Key_unknown, Qt::NoModifier, ID_WELD_SELECTED_VERTICES, false}, // nothing lies close
    };
    QWidget* widget = TextureWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint centre = ReadyToRotate();
        const CrateState pressed = Crate();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, centre);
        DragTo(centre + QPoint(0, 40));
        const CrateState halfway = Crate();
        ASSERT_NE(halfway, pressed);
        if (c.button) {
            Button(c.button);
        } else if (c.held) {
            QKeyEvent repeat(QEvent::KeyPress, c.key, c.keys, QString(), true);
            QApplication::sendEvent(widget, &repeat);
        } else {
            Key(c.key, c.keys);
        }
        const CrateState edited = Crate();
        EXPECT_EQ(edited != halfway, c.changes);
        DragTo(centre + QPoint(0, 100));
        EXPECT_EQ(Crate(), edited) << "the drag has ended";
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, centre + QPoint(0, 100));
        EXPECT_EQ(Crate(), edited);

        // the last Redo has nothing left to redo; two more Undo give the press back
        const std::vector<CrateState> walk = {halfway, pressed, halfway, edited, edited, halfway, pressed};
        const Qt::Key keys[] = {Qt::Key_Z, Qt::Key_Z, Qt::Key_Y, Qt::Key_Y, Qt::Key_Y, Qt::Key_Z, Qt::Key_Z};
        for (std::size_t k = 0; k < walk.size(); ++k) {
            Key(keys[k], Qt::ControlModifier);
            EXPECT_EQ(Crate(), walk[k]) << "step " << k;
        }
    }
}

// An undo key between the press and the release, without a move: the key
// ends the drag and undoes its step, and the release selects nothing anew.
TEST_F(UvDragUndoTest, AReleaseAfterAnUndoKeyLeavesTheUndoneState)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers keys;
    };
    const Case cases[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier},
    };
    ASSERT_TRUE(g_textureWindow.selectById);
    QWidget* widget = TextureWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint centre = ReadyToRotate();
        const CrateState pressed = Crate();
        const int counter = g_editorCore.undoCounter;
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, centre);
        Key(c.key, c.keys);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_EQ(Crate(), pressed);
        EXPECT_EQ(g_editorCore.undoCounter, counter);
        EXPECT_EQ(g_textureWindow.drag, kUvDragNone);
    }
}
