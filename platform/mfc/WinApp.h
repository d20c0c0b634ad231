#pragma once
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CDocTemplate;
class CDocument;
class CSingleDocTemplate;

// What the command line asks for: a new document or a file to open.
class CCommandLineInfo {
public:
    enum Shell { FileNew, FileOpen, FileNothing };
    Shell m_nShellCommand = FileNew;
    std::string m_strFileName;
};

// The recent-file list: newest first, no path twice (compared without
// regard to case), kept in the registry section "Recent File List" as
// "File1".."FileN". A path's shown form is made when the path enters the
// list, so showing the list looks nothing up on disk.
class CRecentFileList {
public:
    explicit CRecentFileList(int size) : size_(size) {}
    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const { return size_; }
    const std::vector<std::string>& Files() const { return files_; }
    // Files() as a person reads them (ShownPathOf), index for index.
    const std::vector<std::string>& ShownFiles() const { return shown_; }
    void ReadList();
    void WriteList() const;

private:
    void Append(const std::string& path);

    int size_;
    std::vector<std::string> files_;
    std::vector<std::string> shown_;
};

// The application object: its registry key and profile, the document
// template, the recent-file list, the command line and the run loop. It is
// the last stop of command routing.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    virtual int Run();
    // Idle work: the update pass of the main frame's bars.
    virtual BOOL OnIdle(long count);

    void SetRegistryKey(const char* key);
    void LoadStdProfileSettings(UINT recentFiles = 4);
    void AddDocTemplate(CSingleDocTemplate* docTemplate);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    virtual CDocument* OpenDocumentFile(const char* path);
    virtual void AddToRecentFileList(const char* path);
    CRecentFileList* RecentFiles() const { return recentFiles_.get(); }
    void UpdateFrameTitle();

    // Values under HKEY_CURRENT_USER\Software\<registry key>\<profile>\<section>.
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value) const;
    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value) const;
    BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) const;
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT size) const;
    // "Software\<registry key>\<profile>", empty without a registry key.
    std::string ProfileKeyPath() const;

    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(UINT id) const;

    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();

    std::string m_pszAppName;
    std::string m_pszRegistryKey;
    std::string m_pszProfileName;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    std::vector<std::string> m_arguments; // the command line, program name first

private:
    std::vector<CSingleDocTemplate*> templates_;
    std::vector<std::unique_ptr<CSingleDocTemplate>> ownedTemplates_;
    std::unique_ptr<CRecentFileList> recentFiles_;
};

CWinApp* AfxGetApp();
const char* AfxGetAppName();

// The program's entry: makes the QApplication, runs InitInstance, the loop
// and ExitInstance of the one application object.
int AfxWinMain(int argc, char** argv);
