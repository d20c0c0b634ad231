// What every tool window shows after a mesh that could not be opened: the
// empty scene, as after a start without a mesh.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "testing/MeshFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTreeWidget>
#include <QWidget>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One tool window as the artist sees it: its title, whether it is shown and
// enabled, each control's text and state, and its picture.
struct ShownWindow {
    std::string name;
    std::string controls;
    QImage picture;
};

std::string DescribeShownControl(QWidget& widget)
{
    std::ostringstream text;
    text << widget.metaObject()->className() << " '" << widget.objectName().toStdString() << "'"
         << (widget.isEnabled() ? "" : " disabled") << (widget.isVisibleTo(widget.window()) ? "" : " hidden");
    if (const auto* button = qobject_cast<QAbstractButton*>(&widget))
        text << " \"" << button->text().toStdString() << "\"" << (button->isChecked() ? " checked" : "");
    else if (const auto* edit = qobject_cast<QLineEdit*>(&widget))
        text << " \"" << edit->text().toStdString() << "\"";
    else if (const auto* label = qobject_cast<QLabel*>(&widget))
        text << " \"" << label->text().toStdString() << "\"";
    else if (const auto* list = qobject_cast<QListWidget*>(&widget)) {
        for (int i = 0; i < list->count(); ++i)
            text << " [" << list->item(i)->text().toStdString() << "]";
    } else if (auto* tree = qobject_cast<QTreeWidget*>(&widget)) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            text << " [" << (*it)->text(0).toStdString() << "]";
    } else if (const auto* combo = qobject_cast<QComboBox*>(&widget))
        text << " \"" << combo->currentText().toStdString() << "\" of " << combo->count();
    else if (const auto* slider = qobject_cast<QSlider*>(&widget))
        text << " " << slider->value();
    return text.str();
}

ShownWindow ShownStateOf(const char* name, CWnd& window)
{
    QApplication::processEvents();
    QWidget& widget = *window.GetWidget();
    std::ostringstream text;
    text << "title \"" << widget.windowTitle().toStdString() << "\"" << (widget.isVisible() ? " shown" : " hidden")
         << (widget.isEnabled() ? "" : " disabled") << "\n";
    for (QWidget* child : widget.findChildren<QWidget*>())
        text << "  " << DescribeShownControl(*child) << "\n";
    return {name, text.str(), widget.grab().toImage()};
}

// Every tool window but the particle dialog, which keeps the fields of the
// emitter it showed last whenever it shows none (its property tree, value
// buttons and Delete disabled).
std::vector<ShownWindow> ShownToolWindows()
{
    // the cursor read-out as the next timer tick leaves it (the first one
    // shows "n.a." for a pointer outside the Textures window)
    g_functionWindow.UpdateCursorInfo();
    return {ShownStateOf("Objects", g_objectWindow),
            ShownStateOf("Material Editor", g_materialWindow),
            ShownStateOf("Shaders", g_shaderWindow),
            ShownStateOf("Projections", g_projectionWindow),
            ShownStateOf("Textures", g_textureWindow),
            ShownStateOf("Browse", g_browseImagesWindow),
            ShownStateOf("Functions", g_functionWindow),
            ShownStateOf("Particle Systems", g_emitterWindow),
            ShownStateOf("Animation", g_animationDlg),
            ShownStateOf("3D View", g_3dViewWindow)};
}

class FailedOpenWindowsTest : public SampleGameStartTest {
protected:
    CFrameWnd& Frame() { return *dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }
    void OpenMesh(const std::filesystem::path& file)
    {
        dialogs.AnswerFile(WindowsForm(file));
        ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_OPEN));
    }

    ScriptedDialogs dialogs;
};

} // namespace

// The no-mesh state: the windows of an editor started without a mesh, after
// the same refused open. Each failure follows the crate, shown with a plain
// (crate) or a procedural (lid) material current.
TEST_F(FailedOpenWindowsTest, AfterAFailedOpenEveryToolWindowShowsTheEmptyScene)
{
    WriteMeshFixture((game / "Models" / "none.msh").string(), FixtureMesh{});
    ASSERT_TRUE(Start());
    boxes.Answer(IDOK);
    OpenMesh(game / "Models" / "crate.mtl");
    const std::vector<ShownWindow> empty = ShownToolWindows();
    const struct {
        const char* file;
        bool refused; // by the reader, in a box; else a mesh without objects
    } failures[] = {{"crate.mtl", true}, {"none.msh", false}};
    for (const auto& failure : failures)
        for (const std::string current : {"crate", "lid"}) {
            OpenMesh(game / "Models" / "crate.msh");
            int row = -1;
            for (int i = 0; i < SceneObjectTable.count; ++i)
                if (SceneObjectTable.records[i].name == current)
                    row = i;
            ASSERT_GE(row, 0) << current;
            g_objectWindow.SelectObject(row);
            g_editorCore.SelectCurrentObject();
            ASSERT_EQ(g_currentMaterial, SceneObjectTable.records[row].material);
            // the windows as the artist saw the crate (painted, so titled)
            const std::vector<ShownWindow> crate = ShownToolWindows();
            for (std::size_t i = 0; i < empty.size(); ++i)
                if (empty[i].name == "Material Editor" || empty[i].name == "Textures") {
                    ASSERT_NE(crate[i].controls, empty[i].controls) << empty[i].name;
                }

            const std::size_t shown = boxes.Shown().size();
            if (failure.refused)
                boxes.Answer(IDOK);
            OpenMesh(game / "Models" / failure.file);
            EXPECT_EQ(boxes.Shown().size(), shown + (failure.refused ? 1 : 0));
            EXPECT_EQ(Frame().GetActiveDocument()->GetTitle(), "<Error opening file>");
            const std::vector<ShownWindow> failed = ShownToolWindows();
            for (std::size_t i = 0; i < empty.size(); ++i) {
                SCOPED_TRACE(std::string(failure.file) + " after " + current + ": " + empty[i].name);
                EXPECT_EQ(failed[i].controls, empty[i].controls);
                EXPECT_TRUE(failed[i].picture == empty[i].picture) << "the picture differs";
            }
        }
}
