/*
 * Runs a small single-document application against the sample resources and checks its frame:
 * command routing, menus, accelerators, toolbar, printing, saved bar state, shutdown and recent
 * files. The fixture builds the application and lets an empty command line create document, view
 * and frame. Commands then enter through the frame, a menu, a key or a button, and the handlers of
 * the test classes append a word to the shared log, which the tests compare with the expected
 * order. Settings go to a temporary registry that lasts as long as the fixture.
 */
#include "platform/mfc/Accelerators.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/DirectoryCache.h"
#include "platform/win32/Registry.h"
#include "testing/QtScriptedDialogs.h"
#include "testing/QtTestApplication.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include "SampleResources.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

constexpr UINT Main = 128;
constexpr UINT ToolSelect = 32847;
constexpr UINT ToolMove = 32773;
constexpr UINT Shared = 40000;      // answered by view and document
constexpr UINT DocumentOnly = 40001;
constexpr UINT FrameOnly = 40002;
constexpr UINT AppOnly = 40003;
constexpr UINT Disabled = ID_FILE_SAVE; // the view disables it
constexpr UINT Nobody = 40005;

// Entries stand in the order the handlers ran. SetUp empties the log before each test, and some
// tests empty it again between their steps.
std::vector<std::string> g_log;
// The check state the view's update rule gives ToolMove. SetUp does not reset it, so a test that
// changes it has to leave 0 behind, as the last pass of the check mark test does.
int g_moveCheck = 0;

class TestDocument : public CDocument {
public:
    TestDocument()
    {
        MapCommand(Shared, [] { g_log.push_back("document shared"); });
        MapCommand(DocumentOnly, [] { g_log.push_back("document"); });
    }
    BOOL OnOpenDocument(const char* path) override
    {
        g_log.push_back(std::string("open ") + path);
        // Reports success without touching the disk, so tests can open paths that do not exist,
        // such as C:\a.msh.
        return TRUE;
    }
};

class TestView : public CView {
public:
    TestView()
    {
        MapCommand(Shared, [] { g_log.push_back("view shared"); });
        // Has a handler as well as the disabling rule below, so a command that ran in spite of the
        // rule would show up in the log.
        MapCommand(Disabled, [] { g_log.push_back("save ran"); });
        MapCommand(ToolSelect, [] { g_log.push_back("select"); });
        MapCommand(ToolMove, [] { g_log.push_back("move"); });
        MapUpdate(Disabled, [](CCmdUI* ui) { ui->Enable(FALSE); });
        MapUpdate(ToolSelect, [](CCmdUI* ui) { ui->SetCheck(1); });
        MapUpdate(ToolMove, [](CCmdUI* ui) { ui->SetCheck(g_moveCheck); });
        MapPrintCommands();
    }
};

class TestFrame : public CFrameWnd {
public:
    TestFrame() { MapCommand(FrameOnly, [] { g_log.push_back("frame"); }); }
    int OnCreate(CREATESTRUCT*) override
    {
        // Returning -1 makes the creation of the window fail, so a toolbar or status bar that
        // cannot be built shows up in SetUp and not later as a missing bar.
        if (!toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS)
            || !toolbar.LoadToolBar(Main))
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        if (!status.Create(this) || !status.SetIndicators(indicators, 4))
            return -1;
        toolbar.EnableDocking(CBRS_ALIGN_ANY);
        // The bar and the frame each have to allow docking before the bar is docked.
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&toolbar);
        return 0;
    }
    CToolBar toolbar;
    CStatusBar status;
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Sample") { MapCommand(AppOnly, [] { g_log.push_back("app"); }); }
};

class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        SetResourceModule(&SampleResources());
        g_log.clear();
        // The order matters: the registry key is set before the profile settings are read from it,
        // and the template is added before the command line is processed, because that step
        // creates the frame through it. The 4 is the length of the recent file list, which the
        // tests below count on.
        app_ = std::make_unique<TestApp>();
        app_->SetRegistryKey("Brakmoor\\Test");
        app_->LoadStdProfileSettings(4);
        app_->AddDocTemplate(new CSingleDocTemplate(
            Main, [] { return new TestDocument; }, [] { return new TestFrame; }, [] { return new TestView; }));
        CCommandLineInfo info;
        ASSERT_TRUE(app_->ProcessShellCommand(info));
        // Borrowed, not owned: after the Exit command the frame is gone, though this pointer still
        // holds its old address.
        frame_ = dynamic_cast<TestFrame*>(AfxGetMainWnd());
        ASSERT_NE(frame_, nullptr);
        frame_->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The application goes first, while the resource module is still set.
        app_.reset();
        SetResourceModule(nullptr);
    }

    // Finds a command's entry in a top-level menu, by the title with its "&". It first runs the
    // step that precedes showing the menu, so the entry's text, enabled state and check are up to
    // date. Returns null when the menu or the command is not there; submenus are not searched.
    QAction* MenuAction(const char* menuTitle, UINT id)
    {
        for (QAction* top : frame_->MainWindow()->menuBar()->actions()) {
            if (top->text() != QString::fromUtf8(menuTitle))
                continue;
            QMenu* menu = top->menu();
            frame_->OnMenuAboutToShow(menu);
            for (QAction* action : menu->actions()) {
                if (action->property("commandId").toUInt() == id)
                    return action;
            }
        }
        return nullptr;
    }

    // Declared before the application, and so built before it and destroyed after it: whatever the
    // application reads or writes meets the temporary registry.
    TempRegistry registry_;
    std::unique_ptr<TestApp> app_;
    TestFrame* frame_ = nullptr;
};

TEST_F(FrameTest, CommandsGoToTheViewThenTheDocumentThenTheFrameThenTheApplication)
{
    for (UINT id : {Shared, DocumentOnly, FrameOnly, AppOnly})
        EXPECT_TRUE(frame_->ExecuteCommand(id)) << id;
    // Shared is mapped by view and document, yet only the view's entry appears: the first one to
    // answer ends the search.
    EXPECT_EQ(g_log, (std::vector<std::string>{"view shared", "document", "frame", "app"}));
}

TEST_F(FrameTest, ADisabledOrUnansweredCommandIsNotCarriedOut)
{
    EXPECT_FALSE(frame_->ExecuteCommand(Disabled));
    EXPECT_FALSE(frame_->ExecuteCommand(Nobody));
    EXPECT_TRUE(g_log.empty());
    // the menu shows the same states: the update rule, then "nobody answers"
    QAction* save = MenuAction("&File", Disabled);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    QAction* open = MenuAction("&File", ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled()); // the application's default Open
    QAction* toolbarItem = MenuAction("&View", ID_VIEW_TOOLBAR);
    ASSERT_NE(toolbarItem, nullptr);
    EXPECT_TRUE(toolbarItem->isChecked());
}

// A chosen menu item's command is carried out once the menu has finished
// with the key or click that chose it (Win32 posts the command): Exit
// destroys the frame and its menus, which Qt still uses until it returns.
TEST_F(FrameTest, AMenuCommandRunsAfterTheMenuHasHandledTheChoice)
{
    QAction* exit = MenuAction("&File", ID_APP_EXIT);
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_EQ(AfxGetMainWnd(), frame_) << "not while the menu handles the choice";
    EXPECT_NE(frame_->GetWidget(), nullptr);
    // Delivers the posted command by hand, as no event loop runs here. From this point frame_ must
    // not be used.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the frame is gone once the menu has returned";
}

// The editor's update handlers set every item's check; only a checked item
// shows a mark (Qt draws an empty box beside every checkable item).
TEST_F(FrameTest, AMenuItemShowsACheckMarkOnlyWhileItsUpdateChecksIt)
{
    // The tools are in a submenu of View, which MenuAction does not search, so it is looked up
    // here.
    QAction* tools = nullptr;
    for (QAction* top : frame_->MainWindow()->menuBar()->actions())
        if (top->text() == QStringLiteral("&View"))
            for (QAction* item : top->menu()->actions())
                if (item->menu())
                    tools = item;
    ASSERT_NE(tools, nullptr);
    QMenu* menu = tools->menu();
    auto item = [menu](UINT id) {
        for (QAction* action : menu->actions())
            if (action->property("commandId").toUInt() == id)
                return action;
        // The cast gives both returns the same type, which a lambda with a deduced return type
        // requires.
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(item(ToolSelect), nullptr);
    ASSERT_NE(item(ToolMove), nullptr);
    // The second 0 shows that the mark also goes away again: the item must lose its checkable
    // state, not just its check. ToolSelect is always checked by its rule and serves as the
    // constant beside it.
    for (int check : {0, 1, 0}) {
        g_moveCheck = check;
        frame_->OnMenuAboutToShow(menu);
        EXPECT_EQ(item(ToolMove)->isCheckable(), check == 1) << check;
        EXPECT_EQ(item(ToolMove)->isChecked(), check == 1) << check;
        EXPECT_TRUE(item(ToolSelect)->isChecked()) << check;
    }
}

ScriptedDialogs::PrintAnswer PrintToFile(const std::filesystem::path& path)
{
    // The path is captured by value because the answer runs later, when the command asks for it. A
    // name ending in .pdf makes QPrinter write a PDF.
    return [path](QPrinter& printer) { printer.setOutputFileName(QString::fromStdString(path.string())); };
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, so the caller's comparison fails and
    // nothing throws.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Print and Print Preview ask the dialog host and print the view's drawing
// on the page Print Setup chose; Cancel prints nothing and keeps the page.
TEST_F(FrameTest, PrintCommandsAskTheHostAndKeepThePageSetUp)
{
    TempDir dir;
    ScriptedDialogs dialogs;
    // The answers are used up in order, one for each command below: cancel Print, set landscape,
    // cancel Print Setup, print to a file, preview to a file.
    dialogs.AnswerPrint(std::nullopt);
    dialogs.AnswerPrint([](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); });
    dialogs.AnswerPrint(std::nullopt);
    dialogs.AnswerPrint(PrintToFile(dir.Path() / "print.pdf"));
    dialogs.AnswerPrint(PrintToFile(dir.Path() / "preview.pdf"));

    EXPECT_TRUE(frame_->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_TRUE(frame_->ExecuteCommand(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(frame_->ExecuteCommand(ID_FILE_PRINT_SETUP)); // cancelled: the page stays
    EXPECT_TRUE(frame_->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_TRUE(frame_->ExecuteCommand(ID_FILE_PRINT_PREVIEW));

    // The flag is the orientation at the moment the dialog is asked. The first Print Setup
    // therefore still sees portrait (false), and its landscape answer shows from the next request
    // on, through the cancelled one and into Print and Preview.
    const std::vector<std::pair<PrintDialogKind, bool>> expected{
        {PrintDialogKind::Print, false}, {PrintDialogKind::PageSetup, false},
        {PrintDialogKind::PageSetup, true}, {PrintDialogKind::Print, true},
        {PrintDialogKind::Preview, true}};
    ASSERT_EQ(dialogs.PrintRequests().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialogs.PrintRequests()[i].kind, expected[i].first) << i;
        EXPECT_EQ(dialogs.PrintRequests()[i].landscape, expected[i].second) << i;
    }
    for (const char* name : {"print.pdf", "preview.pdf"}) {
        std::string pdf = FileText(dir.Path() / name);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-") << name;
        EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << name; // one page
    }
    EXPECT_TRUE(g_log.empty());
}

TEST_F(FrameTest, AcceleratorsRunCommandsFromAnyWindowButNotFromADialog)
{
    InstallAcceleratorFilter();
    CWnd tool;
    // A window of its own with the frame as parent: keys pressed here must still reach the frame's
    // commands.
    ASSERT_TRUE(tool.CreateEx(WS_EX_TOOLWINDOW, "Tool", WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100, frame_));
    QTest::keyClick(tool.GetWidget(), Qt::Key_W);
    QTest::keyClick(tool.GetWidget(), Qt::Key_0, Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::keyClick(tool.GetWidget(), Qt::Key_S, Qt::ControlModifier); // disabled: taken, not run
    EXPECT_EQ(g_log, (std::vector<std::string>{"select", "move"}));

    g_log.clear();
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(131, frame_));
    dialog.ShowWindow(SW_SHOW);
    QWidget* edit = dialog.GetDlgItem(1020)->GetWidget();
    QTest::keyClick(edit, Qt::Key_W);
    QTest::keyClick(dialog.GetWidget(), Qt::Key_E);
    EXPECT_TRUE(g_log.empty());
    // The letter arriving in the edit shows that the key was passed on, not merely kept from
    // running a command.
    EXPECT_EQ(dialog.GetDlgItemText(1020), "w"); // the edit kept its key
    dialog.DestroyWindow();

    // A toolkit dialog shown modally (as the file dialogs are): its list and
    // every other window keep their keys while it is open; a drop-down list too.
    QDialog files;
    auto* list = new QListWidget(&files);
    list->addItems({QStringLiteral("crate.msh"), QStringLiteral("wall.msh")});
    files.setWindowModality(Qt::ApplicationModal);
    files.show();
    QTest::keyClick(list, Qt::Key_W);
    // The tool window ran this same key above; now the open modal dialog must hold it back.
    QTest::keyClick(tool.GetWidget(), Qt::Key_W);
    files.hide();
    QListWidget dropDown(nullptr);
    dropDown.setWindowFlags(Qt::Popup);
    dropDown.show();
    QTest::keyClick(&dropDown, Qt::Key_W);
    dropDown.hide();
    EXPECT_TRUE(g_log.empty());
    // With both windows closed the key works again, so the empty log above came from them and not
    // from a filter that had stopped working.
    QTest::keyClick(tool.GetWidget(), Qt::Key_W);
    EXPECT_EQ(g_log, (std::vector<std::string>{"select"}));
    tool.DestroyWindow();
}

TEST_F(FrameTest, ToolbarButtonsCarryPromptsTooltipsAndTheUpdateState)
{
    QToolBar* bar = frame_->toolbar.Bar();
    // The separator counts as an item: Open is 0, the separator 1, Save 2 and Select 3. The
    // indexes into the bar's actions below follow the same order.
    ASSERT_EQ(frame_->toolbar.GetCount(), 4);
    EXPECT_EQ(frame_->toolbar.GetItemID(1), ID_SEPARATOR);
    EXPECT_EQ(bar->iconSize(), QSize(21, 21));
    QAction* open = bar->actions()[0];
    EXPECT_EQ(open->statusTip(), QStringLiteral("Open an existing mesh"));
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open (Ctrl+O)"));
    // shown on hover also while a tool window is the active one, docked or floating
    EXPECT_TRUE(bar->window()->testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_TRUE(bar->testAttribute(Qt::WA_AlwaysShowToolTips));
    frame_->UpdateBars();
    EXPECT_FALSE(bar->actions()[2]->isEnabled()); // Save: disabled by the view
    EXPECT_TRUE(bar->actions()[3]->isChecked());  // Select: checked by the view
    // Triggering a disabled action does nothing, so only Select is logged. Unlike the menu's Exit,
    // the button's command is expected in the log at once, without posted events being delivered.
    bar->actions()[2]->trigger();
    bar->actions()[3]->trigger();
    EXPECT_EQ(g_log, (std::vector<std::string>{"select"}));
}

TEST_F(FrameTest, TheBarStateIsSavedToAndLoadedFromTheRegistry)
{
    QMainWindow* window = frame_->MainWindow();
    QToolBar* bar = frame_->toolbar.Bar();
    // Both changes differ from the state the frame starts with, so a load that did nothing could
    // not pass.
    window->addToolBar(Qt::LeftToolBarArea, bar);
    frame_->status.GetWidget()->hide();
    frame_->SaveBarState("SampleBarState");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brakmoor\\Test\\Sample\\SampleBarState", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // Without a data buffer the call reports only type and size, which is enough to see that a
    // binary value was stored.
    EXPECT_EQ(RegQueryValueExA(key, "BarState", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    RegCloseKey(key);

    // Puts the bars back to their first state, so that the checks after the load can succeed only
    // through the saved one.
    window->addToolBar(Qt::TopToolBarArea, bar);
    frame_->status.GetWidget()->show();
    frame_->LoadBarState("SampleBarState");
    EXPECT_EQ(window->toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_TRUE(frame_->status.GetWidget()->isHidden());
}

TEST_F(FrameTest, ADamagedBarStateLeavesTheBarsAlone)
{
    // Written under the section and entry that SaveBarState uses, so LoadBarState does find a
    // value and has to reject it by its content. The bars must then stay as created: toolbar at
    // the top, status bar shown.
    BYTE junk[] = {7, 1, 2, 3};
    app_->WriteProfileBinary("SampleBarState", "BarState", junk, sizeof junk);
    frame_->LoadBarState("SampleBarState");
    EXPECT_EQ(frame_->MainWindow()->toolBarArea(frame_->toolbar.Bar()), Qt::TopToolBarArea);
    EXPECT_FALSE(frame_->status.GetWidget()->isHidden());
}

TEST_F(FrameTest, TheRunEndsWithTheMainWindowThoughAWindowWithoutACloseBoxIsOpen)
{
    CWnd view; // as the 3D view: its class has no close box, so it refuses to close
    ASSERT_TRUE(view.CreateEx(0, "View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, 0,
                              CS_DBLCLKS | CS_NOCLOSE));
    // Fires on the first turn of the event loop, which starts only in Run below; closing the frame
    // directly here would come before the run.
    QTimer::singleShot(0, [this] { frame_->OnClose(); });
    bool stopped = false; // only when the run does not end by itself
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        stopped = true;
        QApplication::exit(1);
    });
    // A run that fails to end is broken off after 20 seconds and reported as a failure, so it
    // cannot hang the whole test program.
    limit.start(20000);
    app_->Run();
    EXPECT_FALSE(stopped) << "the run went on after the main window was gone";
    EXPECT_TRUE(view.IsWindow()) << "the program's exit destroys the other windows, not the run";
    view.DestroyWindow();
}

TEST_F(FrameTest, RecentFilesKeepTheNewestFirstOnceEachAndSurviveARestart)
{
    for (const char* path : {"C:\\a.msh", "C:\\b.msh", "C:\\c.msh", "c:\\A.MSH", "C:\\d.msh", "C:\\e.msh"})
        app_->OpenDocumentFile(path);
    // Traced with room for 4: after a, b and c the list is c, b, a. Opening A.MSH matches a.msh
    // without regard to case, moves it to the front and keeps the new spelling: A, c, b. Then d
    // gives d, A, c, b, and e pushes b out.
    std::vector<std::string> expected = {"C:\\e.msh", "C:\\d.msh", "c:\\A.MSH", "C:\\c.msh"};
    EXPECT_EQ(app_->RecentFiles()->Files(), expected);
    const char* const shown[] = {"&1 C:/e.msh", "&2 C:/d.msh", "&3 c:/A.MSH", "&4 C:/c.msh"}; // with '/'
    for (UINT i = 0; i < std::size(shown); ++i) {
        QAction* entry = MenuAction("&File", ID_FILE_MRU_FILE1 + i);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->text().toStdString(), shown[i]);
    }
    app_->ExitInstance();

    // ExitInstance has written the list; a second list object reading it back stands in for the
    // next start of the program.
    CRecentFileList again(4);
    again.ReadList();
    EXPECT_EQ(again.Files(), expected);
    // choosing an entry opens it through the document
    g_log.clear();
    // The third entry is c:\A.MSH. Opening it must also move it to the front.
    frame_->ExecuteCommand(ID_FILE_MRU_FILE1 + 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"open c:\\A.MSH"}));
    EXPECT_EQ(app_->RecentFiles()->Files().front(), "c:\\A.MSH");
}

// Each path's shown form stays with it as the list changes.
TEST_F(FrameTest, TheRecentFilesShownFormsStayWithTheirPaths)
{
    CRecentFileList list(3);
    for (const char* path : {"C:\\a.msh", "C:\\b.msh", "C:\\c.msh", "c:\\B.MSH", "C:\\d.msh"})
        list.Add(path);
    // With room for 3, B.MSH replaces b.msh at the front, giving B, c, a; then d pushes a out. The
    // shown forms have to make the same moves, or a path would appear under another one's text.
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"C:\\d.msh", "c:\\B.MSH", "C:\\c.msh"}));
    EXPECT_EQ(list.ShownFiles(), (std::vector<std::string>{"C:/d.msh", "c:/B.MSH", "C:/c.msh"}));
    list.Remove(1);
    EXPECT_EQ(list.ShownFiles(), (std::vector<std::string>{"C:/d.msh", "C:/c.msh"}));
}

// A recent file shows as the disk named it when it entered the list, though
// the list keeps it as it was opened: opening the menu looks nothing up.
TEST_F(FrameTest, ARecentFileShowsInTheCaseOnDiskFromWhenItEnteredTheList)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Models");
    WriteFileBytes(dir.Path() / "Models" / "Crate.msh", "mesh");
    const std::string opened = WindowsForm(dir.Path()) + "\\models\\crate.msh";
    // Gives a readable text for a missing entry, since a fatal assertion cannot be used in a
    // lambda that returns a value.
    const auto shownFirst = [this] {
        QAction* first = MenuAction("&File", ID_FILE_MRU_FILE1);
        return first ? first->text().toStdString() : std::string("no entry");
    };
    app_->OpenDocumentFile(opened.c_str());
    EXPECT_EQ(app_->RecentFiles()->Files().front(), opened);
    EXPECT_EQ(shownFirst(), "&1 " + (dir.Path() / "Models" / "Crate.msh").string());

    // renamed behind the path layer, whose listings are dropped: a lookup now
    // finds the new name
    std::filesystem::rename(dir.Path() / "Models", dir.Path() / "MODELS");
    // Without this a fresh lookup could still answer from the old listing, and the next check
    // would pass even if the menu did look the name up.
    GetDirectoryCache().Clear();
    EXPECT_EQ(shownFirst(), "&1 " + (dir.Path() / "Models" / "Crate.msh").string()) << "opened again";

    // the list changes: opened again, and read from the registry
    app_->OpenDocumentFile(opened.c_str());
    EXPECT_EQ(shownFirst(), "&1 " + (dir.Path() / "MODELS" / "Crate.msh").string());
    // The disk name changes between writing and reading, so the result tells where the shown form
    // comes from: a stored one would still say MODELS, while a lookup on reading finds Models.
    app_->RecentFiles()->WriteList();
    std::filesystem::rename(dir.Path() / "MODELS", dir.Path() / "Models");
    GetDirectoryCache().Clear();
    app_->RecentFiles()->ReadList();
    EXPECT_EQ(shownFirst(), "&1 " + (dir.Path() / "Models" / "Crate.msh").string());
}

} // namespace
