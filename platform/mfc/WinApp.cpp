/*
 * Runs the application from start to end and holds its profile settings, recent files and document
 * opening. AfxWinMain sets up Qt, the screens and message boxes, then calls InitInstance on the
 * one CWinApp, which must have been constructed before, and Run loops until the main window is
 * gone. Profile methods go through ReadValue and WriteValue to a registry key made of the registry
 * key name and profile name, so SetRegistryKey has to come before them. Opening a document, from a
 * menu, the recent list or the command line, ends at the first document template.
 */
#include "platform/mfc/WinApp.h"

#include "platform/mfc/Accelerators.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Cursors.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/PresentSurface.h"
#include "platform/mfc/QtMessageBoxHost.h"
#include "platform/mfc/ScreenTracking.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Registry.h"
#include "platform/win32/StringCompare.h"
#include "platform/win32/WindowsForm.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>

namespace {
// Set by AfxSetMainWnd; takes precedence over the application's m_pMainWnd.
CWnd* g_mainWnd = nullptr;
// The last CWinApp constructed; not owned here.
CWinApp* g_app = nullptr;

// Opens (creating) HKEY_CURRENT_USER\<path>\<section>.
HKEY OpenSection(const std::string& path, const char* section, bool create)
{
    // An empty path means that no registry key was set: reads then give their defaults and writes
    // fail.
    if (path.empty())
        return nullptr;
    // A null or empty section addresses the application's own key.
    std::string key = section && *section ? path + "\\" + section : path;
    HKEY handle = nullptr;
    LONG status = create ? RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, &handle, nullptr)
                         : RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle);
    return status == ERROR_SUCCESS ? handle : nullptr;
}

// False when the key or value is missing. The type is handed back unchecked, so each caller
// compares it with the one it expects.
bool ReadValue(const std::string& path, const char* section, const char* entry, DWORD& type, std::vector<BYTE>& data)
{
    HKEY key = OpenSection(path, section, false);
    if (!key)
        return false;
    DWORD size = 0;
    // The first query has no buffer and only learns the size; the second fetches the data.
    LONG status = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        data.resize(size);
        status = RegQueryValueExA(key, entry, nullptr, &type, data.data(), &size);
        // The second query reports how many bytes it really wrote, so the buffer is cut to that.
        data.resize(size);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool WriteValue(const std::string& path, const char* section, const char* entry, DWORD type, const BYTE* data,
                DWORD size)
{
    // Creates the section when it is not there yet, unlike ReadValue.
    HKEY key = OpenSection(path, section, true);
    if (!key)
        return false;
    LONG status = RegSetValueExA(key, entry, 0, type, data, size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

constexpr const char* RecentFileSection = "Recent File List";

// The framework's command-line switches, after their '/' or '-'. The shell's
// are compared with case, the others without.
constexpr const char* kShellSwitches[] = {"p", "pt", "dde"};
constexpr const char* kOtherSwitches[] = {"Register",          "Regserver",         "RegisterPerUser",
                                          "RegserverPerUser",  "Unregister",        "Unregserver",
                                          "UnregisterPerUser", "UnregserverPerUser", "Embedding",
                                          "Automation",        "nologo"};

// Only the listed names count, because an absolute path also starts with '/'. "/pt" and "-NOLOGO"
// are switches, while "/PT" and "/home/a.txt" are taken as files.
bool IsSwitch(const std::string& argument)
{
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-'))
        return false;
    const std::string name = argument.substr(1);
    for (const char* known : kShellSwitches)
        if (name == known)
            return true;
    for (const char* known : kOtherSwitches)
        if (CompareNoCase(name, known) == 0)
            return true;
    return false;
}

} // namespace

CWnd* AfxGetMainWnd()
{
    // Falls back to the application's member, so a window assigned directly to m_pMainWnd is found
    // too.
    if (g_mainWnd)
        return g_mainWnd;
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void AfxSetMainWnd(CWnd* window)
{
    // Both places are written, so passing null really clears the main window.
    g_mainWnd = window;
    if (g_app)
        g_app->m_pMainWnd = window;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

const char* AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName.c_str() : "";
}

// Recent files

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Removes earlier entries of the same file, ignoring case, so that it moves to the top. Going
    // backwards keeps the remaining indexes right after each removal.
    for (int i = static_cast<int>(files_.size()) - 1; i >= 0; --i)
        if (CompareNoCase(files_[static_cast<size_t>(i)], path) == 0)
            Remove(i);
    files_.insert(files_.begin(), path);
    shown_.insert(shown_.begin(), ShownPathOf(path));
    // The oldest entries fall off the end. files_ and shown_ must always change together, since
    // they share their indexes.
    if (static_cast<int>(files_.size()) > size_) {
        files_.resize(static_cast<size_t>(size_));
        shown_.resize(static_cast<size_t>(size_));
    }
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < static_cast<int>(files_.size())) {
        files_.erase(files_.begin() + index);
        shown_.erase(shown_.begin() + index);
    }
}

// Adds at the end without checking for duplicates, which keeps the stored order while ReadList
// loads.
void CRecentFileList::Append(const std::string& path)
{
    files_.push_back(path);
    shown_.push_back(ShownPathOf(path));
}

void CRecentFileList::ReadList()
{
    files_.clear();
    shown_.clear();
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // Values are named File1, File2 and so on; empty or missing ones are skipped, so File1 and
    // File3 load as entries 0 and 1.
    for (int i = 1; i <= size_; ++i) {
        std::string entry = "File" + std::to_string(i);
        std::string path = app->GetProfileString(RecentFileSection, entry.c_str(), "");
        if (!path.empty())
            Append(path);
    }
}

void CRecentFileList::WriteList() const
{
    CWinApp* app = AfxGetApp();
    if (!app || app->ProfileKeyPath().empty())
        return;
    HKEY key = OpenSection(app->ProfileKeyPath(), RecentFileSection, true);
    if (!key)
        return;
    for (int i = 1; i <= size_; ++i) {
        std::string entry = "File" + std::to_string(i);
        if (i <= static_cast<int>(files_.size())) {
            const std::string& path = files_[static_cast<size_t>(i - 1)];
            RegSetValueExA(key, entry.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1));
        } else {
            // Deletes the values beyond the list's end, or files removed from a shorter list would
            // return at the next ReadList.
            RegDeleteValueA(key, entry.c_str());
        }
    }
    RegCloseKey(key);
}

// The application

CWinApp::CWinApp(const char* appName)
{
    if (appName)
        m_pszAppName = appName;
    // Registers the object, which is how AfxWinMain finds it.
    g_app = this;
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    MapCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT id) {
        if (!recentFiles_)
            return;
        // The command's offset in the range is the list index: ID_FILE_MRU_FILE1 + 2 opens the
        // third file.
        size_t index = id - ID_FILE_MRU_FILE1;
        if (index < recentFiles_->Files().size()) {
            // A copy, because opening a document may reorder the list and a reference into it
            // would not survive.
            std::string path = recentFiles_->Files()[index];
            OpenDocumentFile(path.c_str());
        }
    });
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the place, and then it stays registered.
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::ExitInstance()
{
    // The list is only written here, so changes made during the run reach the registry at exit.
    if (recentFiles_)
        recentFiles_->WriteList();
    return 0;
}

BOOL CWinApp::OnIdle(long)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->UpdateBars();
    return FALSE;
}

// Expects the main window to exist already: without one, the first tick of the watch timer ends
// the loop. ExitInstance runs after the loop and gives the exit code.
int CWinApp::Run()
{
    // the idle update of the bars, every 250 ms while the program runs
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, [this] { OnIdle(0); });
    idle.start(250);
    // the program ends when its main window is gone, whatever other windows
    // are open (quit() would ask them to close, and one without a close box
    // refuses)
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        CWnd* main = AfxGetMainWnd();
        // A CWnd can remain after its widget is gone, so both are checked, every 50 ms.
        if (!main || !main->GetWidget())
            QApplication::exit(0);
    });
    watch.start(50);
    QApplication::exec();
    return ExitInstance();
}

void CWinApp::SetRegistryKey(const char* key)
{
    m_pszRegistryKey = key ? key : "";
    // A name given to the constructor wins; otherwise the title comes from the string table, which
    // needs the resource module to be set by now.
    if (m_pszAppName.empty())
        m_pszAppName = FindStringResource(AFX_IDS_APP_TITLE);
    m_pszProfileName = m_pszAppName;
}

std::string CWinApp::ProfileKeyPath() const
{
    if (m_pszRegistryKey.empty())
        return {};
    // With key "Vendor" and profile "Editor" this gives Software\Vendor\Editor, below
    // HKEY_CURRENT_USER.
    return "Software\\" + m_pszRegistryKey + "\\" + m_pszProfileName;
}

// Reads the list at once, so call SetRegistryKey first or it starts empty.
void CWinApp::LoadStdProfileSettings(UINT recentFiles)
{
    recentFiles_ = std::make_unique<CRecentFileList>(static_cast<int>(recentFiles));
    recentFiles_->ReadList();
}

void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate)
{
    // Order matters: the first template added serves New, Open and the command line.
    templates_.push_back(docTemplate);
    ownedTemplates_.emplace_back(docTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    info = CCommandLineInfo();
    // Starts at 1 because argument 0 is the program itself. The first file found ends the search
    // and later ones are ignored.
    for (size_t i = 1; i < m_arguments.size(); ++i) {
        const std::string& argument = m_arguments[i];
        // switches change nothing here; every other argument is a file
        if (argument.empty() || IsSwitch(argument))
            continue;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        // Made absolute against the current directory, and "." and ".." are resolved before the
        // conversion: "maps/../a.txt" run from /work becomes /work/a.txt first.
        info.m_strFileName = WindowsFormOf(std::filesystem::absolute(argument).lexically_normal().string());
        break;
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (templates_.empty())
            return FALSE;
        // A null path asks the template for a new document.
        return templates_.front()->OpenDocumentFile(nullptr) ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(info.m_strFileName.c_str()) ? TRUE : FALSE;
    // Any other command needs nothing opened and counts as success.
    default: return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(const char* path)
{
    return templates_.empty() ? nullptr : templates_.front()->OpenDocumentFile(path);
}

void CWinApp::AddToRecentFileList(const char* path)
{
    if (recentFiles_ && path)
        recentFiles_->Add(path);
}

void CWinApp::UpdateFrameTitle()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->OnUpdateFrameTitle();
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // A value of another type or length counts as missing.
    if (!ReadValue(ProfileKeyPath(), section, entry, type, data) || type != REG_DWORD || data.size() != 4)
        return static_cast<UINT>(defaultValue);
    // The bytes are stored lowest first: 2C 01 00 00 is 300. The top byte is widened to DWORD so
    // that its shift cannot reach the sign bit of an int.
    return static_cast<UINT>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const
{
    DWORD dword = static_cast<DWORD>(value);
    // Writes the same lowest-first order that GetProfileInt reads; a negative value keeps its bit
    // pattern.
    BYTE bytes[4] = {BYTE(dword), BYTE(dword >> 8), BYTE(dword >> 16), BYTE(dword >> 24)};
    return WriteValue(ProfileKeyPath(), section, entry, REG_DWORD, bytes, 4) ? TRUE : FALSE;
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(ProfileKeyPath(), section, entry, type, data) || type != REG_SZ)
        return defaultValue ? defaultValue : "";
    std::string text(data.begin(), data.end());
    // The stored data includes its terminating zero, so the text is cut at the first one; data
    // without a zero is kept whole.
    return text.substr(0, text.find('\0'));
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const
{
    std::string text = value ? value : "";
    // The size counts the terminating zero, as REG_SZ data should.
    return WriteValue(ProfileKeyPath(), section, entry, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1))
        ? TRUE
        : FALSE;
}

BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const
{
    DWORD type = 0;
    if (!ReadValue(ProfileKeyPath(), section, entry, type, data) || type != REG_BINARY) {
        // A value of the wrong type has already filled the buffer, so it is emptied before
        // failing.
        data.clear();
        return FALSE;
    }
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT size) const
{
    return WriteValue(ProfileKeyPath(), section, entry, REG_BINARY, data, size) ? TRUE : FALSE;
}

HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return LoadCursorResource(id);
}

HCURSOR CWinApp::LoadStandardCursor(UINT id) const
{
    // The "::" selects the global function; without it the method would call itself.
    return ::LoadStandardCursor(id);
}

void CWinApp::OnFileNew()
{
    if (!templates_.empty())
        templates_.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, AfxGetMainWnd());
    // Cancelling the dialog opens nothing.
    if (dialog.DoModal() == IDOK)
        OpenDocumentFile(dialog.GetPathName().c_str());
}

void CWinApp::OnAppExit()
{
    // Only asks the window to close; Run ends once the window is really gone, so a refusal keeps
    // the program going.
    if (CWnd* main = AfxGetMainWnd())
        main->OnClose();
}

int AfxWinMain(int argc, char** argv)
{
    // Must come first: the screens, message boxes and windows that follow need a running
    // QApplication.
    QApplication application(argc, argv);
    AnnounceWindowSystem();
    // Fills the screen metrics before InitInstance creates any window.
    FollowScreens();
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->m_arguments.assign(argv, argv + argc);
    QtMessageBoxHost boxes;
    // The host is a local object, so the previous one has to be put back before this function
    // returns.
    MessageBoxHost* previous = SetMessageBoxHost(&boxes);
    InstallAcceleratorFilter();
    int result = 0;
    // When InitInstance fails there is no event loop, but ExitInstance still runs and supplies the
    // result.
    if (app->InitInstance())
        result = app->Run();
    else
        result = app->ExitInstance();
    // Destroys a window that is still there while QApplication is alive, since widgets must not
    // outlast it.
    if (CWnd* main = AfxGetMainWnd())
        main->DestroyWindow();
    SetMessageBoxHost(previous);
    return result;
}
