/*
 * Checks the main window of a started editor: its toolbars and status bar, the button pictures and
 * tooltips, the bar state kept between runs, and the build stamp in the About box. Every test but
 * the splash one calls Start first, since the bars are reached through the g_mainFrame and app
 * objects it sets up. The bar state test runs the editor twice, and what it checks passes from one
 * run to the next through the saved profile.
 */
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/AboutDlg.h"
#include "editor/app/MainFrame.h"
#include "editor/resources/Resource.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/mfc/ResourceImages.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolTip>
#include <QWidget>
#include <map>
#include <sys/stat.h>
#include <utime.h>

namespace {

class MainFrameTest : public EditorStartTest {
protected:
    // A separator counts as an item with id 0, so the result also fixes where the gaps between
    // button groups are.
    static std::vector<UINT> ButtonsOf(const CToolBar& bar)
    {
        std::vector<UINT> ids;
        for (int i = 0; i < bar.GetCount(); ++i)
            ids.push_back(bar.GetItemID(i));
        return ids;
    }
    // The text after the newline of a command's string-table entry.
    static QString TooltipOf(UINT id)
    {
        const std::string texts = FindStringResource(id);
        const size_t newline = texts.find('\n');
        // An entry without a newline gives an empty string, which the tooltip test reports as a
        // failure.
        return newline == std::string::npos ? QString() : QString::fromStdString(texts.substr(newline + 1));
    }
    // Counts pixels that are more than about half opaque, so faint smoothed edges add nothing. A
    // 21 x 21 picture needs more than 44 of them in the test below, a 42 x 42 one more than 176.
    static int OpaquePixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 128;
        return count;
    }
};

} // namespace

TEST_F(MainFrameTest, BothToolbarsInTheirOrderAndFourPanes)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(g_mainFrame, nullptr);
    EXPECT_EQ(ButtonsOf(g_mainFrame->m_wndToolBar),
              (std::vector<UINT>{ID_FILE_NEW, 0, ID_FILE_OPEN, 0, ID_FILE_SAVE, ID_SAVE_TEXTURES, ID_SAVE_MATERIALS,
                                 ID_SAVE_PARTICLE_SYSTEM, 0, ID_MANAGE_MATERIALS, 0, ID_WORK_MODE_MESHES,
                                 ID_WORK_MODE_PARTICLES, ID_WORK_MODE_ANIMATIONS}));
    const std::vector<UINT> mesh = ButtonsOf(app->m_wndMeshToolBar);
    // Stops the test on a wrong size, as front, back and index 27 below need the entries to be
    // there.
    ASSERT_EQ(mesh.size(), 38u);
    EXPECT_EQ(mesh.front(), ID_ZOOM_1);
    EXPECT_EQ(mesh[27], ID_RESET_PROJECTION_POSITION);
    EXPECT_EQ(mesh.back(), ID_CYLINDER_MAPPING);
    EXPECT_EQ(g_mainFrame->m_wndStatusBar.GetPaneText(1), "CAP");
    EXPECT_EQ(g_mainFrame->m_wndStatusBar.GetPaneText(2), "NUM");
    EXPECT_EQ(g_mainFrame->m_wndStatusBar.GetPaneText(3), "SCRL");
    EXPECT_EQ(g_mainFrame->m_wndStatusBar.GetPaneText(4), "");
}

TEST_F(MainFrameTest, EveryButtonHasAPictureOfItsOwnAtOneAndTwoTimesAndShowsItsTooltip)
{
    ASSERT_TRUE(Start());
    const std::vector<QToolBar*> bars = {g_mainFrame->m_wndToolBar.Bar(), app->m_wndMeshToolBar.Bar()};
    for (qreal ratio : {1.0, 2.0}) {
        std::map<QByteArray, UINT> pictures; // picture bytes -> the first button showing them
        int buttons = 0;
        for (QToolBar* bar : bars) {
            for (QAction* action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                ++buttons;
                const UINT id = action->property("commandId").toUInt();
                const QPixmap pixmap = action->icon().pixmap(QSize(21, 21), ratio);
                // The size is in device pixels: at ratio 2 a 21 x 21 button must get a 42 x 42
                // picture, not the small one stretched later.
                ASSERT_EQ(pixmap.size(), QSize(21, 21) * ratio) << id << " at " << ratio;
                EXPECT_EQ(pixmap.devicePixelRatio(), ratio) << id;
                // One fixed format makes equal pictures equal byte for byte; at four bytes a pixel
                // the rows have no padding that could differ.
                const QImage picture = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
                // a drawing, not a speck: at least a tenth of the button is covered
                EXPECT_GT(OpaquePixels(picture), picture.width() * picture.height() / 10) << id << " at " << ratio;
                const QByteArray bytes(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
                // For bytes already in the map emplace changes nothing and returns the earlier
                // entry, so the message can name both buttons.
                const auto [first, isNew] = pictures.emplace(bytes, id);
                EXPECT_TRUE(isNew) << id << " shows the picture of " << first->second << " at " << ratio;
            }
        }
        // Ten buttons in the main toolbar and thirty in the mesh toolbar, whose other eight of 38
        // items are separators.
        EXPECT_EQ(buttons, 40);
    }
    for (QToolBar* bar : bars) {
        bar->show();
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const UINT id = action->property("commandId").toUInt();
            const QString tooltip = TooltipOf(id);
            EXPECT_FALSE(tooltip.isEmpty()) << id;
            EXPECT_EQ(action->toolTip(), tooltip) << id;
            QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr) << id;
            const QPoint centre = button->rect().center();
            // Stands in for a resting mouse pointer, so no hover delay has to pass. sendEvent
            // handles it before returning, which lets the event live on the stack and the tooltip
            // be checked at once.
            QHelpEvent hover(QEvent::ToolTip, centre, button->mapToGlobal(centre));
            QApplication::sendEvent(button, &hover);
            EXPECT_TRUE(QToolTip::isVisible()) << id;
            EXPECT_EQ(QToolTip::text(), tooltip) << id;
            QToolTip::hideText();
        }
    }
}

TEST_F(MainFrameTest, TheSplashPictureFillsItsDialogAndIsDrawnSharpForHiDpi)
{
    // The dialog's size is given in dialog units, so the pixel size to compare with is computed
    // rather than written down.
    const QSize dialog = DialogRectToPixels(0, 0, 160, 80).size();
    for (qreal ratio : {1.0, 2.0}) {
        const QPixmap splash = ResourcePixmap("BITMAP", 196, ratio);
        // size counts device pixels and doubles at ratio 2, while the device-independent size has
        // the ratio divided out and must stay the dialog's.
        EXPECT_EQ(splash.size(), dialog * ratio) << ratio;
        EXPECT_EQ(splash.deviceIndependentSize().toSize(), dialog) << ratio;
    }
}

TEST_F(MainFrameTest, BarStateIsSavedOnCloseAndRestoredAtTheNextStart)
{
    ASSERT_TRUE(Start());
    g_mainFrame->ShowControlBar(&g_mainFrame->m_wndToolBar, FALSE, FALSE);
    g_mainFrame->ShowControlBar(&g_mainFrame->m_wndStatusBar, FALSE, FALSE);
    Close();
    std::vector<BYTE> state;
    EXPECT_TRUE(app->GetProfileBinary(kBarStateSection, "BarState", state));

    // The new app object is built before the old one is destroyed by the assignment. The core is a
    // global that outlives both, so it is reset before the second start.
    app = std::make_unique<CEditorApp>();
    app->m_arguments = {"Dravolinth2000"};
    closed = false;
    ResetEditorCore();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(g_mainFrame->m_wndToolBar.GetWidget()->isHidden());
    EXPECT_TRUE(g_mainFrame->m_wndStatusBar.GetWidget()->isHidden());
    // This bar was not hidden before closing; it shows that the restore treats each bar by itself.
    EXPECT_FALSE(app->m_wndMeshToolBar.GetWidget()->isHidden());
}

TEST_F(MainFrameTest, MeshToolbarOnlyInTheMeshesMode)
{
    ASSERT_TRUE(Start());
    // Mode 3 comes again after mode 1, so the bar is also seen to go away once it was shown. The
    // first pair is spelled out because the braced ones after it take their type from it.
    for (auto [mode, hidden] : {std::pair{2, true}, {3, true}, {1, false}, {3, true}}) {
        g_editorCore.SetWorkMode(mode);
        EXPECT_EQ(app->m_wndMeshToolBar.GetWidget()->isHidden(), hidden) << "mode " << mode;
        EXPECT_FALSE(g_mainFrame->m_wndToolBar.GetWidget()->isHidden()) << "mode " << mode;
    }
}

TEST_F(MainFrameTest, AboutShowsTheStampOfTheProgramFile)
{
    ASSERT_TRUE(Start());
    // The expected time of day is UTC: 1767618420 modulo 86400 is 47220, which is 13 * 3600 + 7 *
    // 60.
    EXPECT_EQ(FormatBuildStamp(1767618420), "1.2 - Build: 05.01.2026, Monday  13:07");
    struct Case {
        bool present;
        const char* text;
    };
    const std::filesystem::path program = folder.Path() / "dravolinth2000";
    WriteFileBytes(program, "x");
    // Access and modification time both get the value formatted above, so the expected text does
    // not depend on when the test runs.
    utimbuf times{1767618420, 1767618420};
    ASSERT_EQ(utime(program.c_str(), &times), 0);
    for (const Case& c : {Case{true, "1.2 - Build: 05.01.2026, Monday  13:07"}, Case{false, ""}}) {
        CAboutDlg about;
        // Replaced before Create, so the dialog describes the test's own file. A path with no file
        // behind it must give an empty stamp, not an error.
        about.programFile = c.present ? program.string() : (folder.Path() / "none").string();
        ASSERT_TRUE(about.Create(IDD_ABOUTBOX, AfxGetMainWnd()));
        about.ShowWindow(SW_SHOW);
        EXPECT_EQ(about.GetDlgItemText(IDC_BUILD_STAMP), c.text);
        EXPECT_TRUE(about.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
        about.DestroyWindow();
    }
    // Without a path set from outside, the dialog names the running program, which on Linux is the
    // target of this link.
    EXPECT_EQ(CAboutDlg().programFile, std::filesystem::read_symlink("/proc/self/exe").string());
}
