/*
 * Fills the About box with a version and build stamp taken from the modification time of the
 * running executable, whose path is looked up once at construction.
 */
#include "editor/app/AboutDlg.h"

#include "editor/resources/Resource.h"

#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>
#include <sys/stat.h>

std::string FormatBuildStamp(std::time_t modified)
{
    std::tm utc{};
    gmtime_r(&modified, &utc);
    std::ostringstream text;
    // The classic locale keeps %A in English whatever the global locale is.
    text.imbue(std::locale::classic());
    text << "1.2" << " - " << std::put_time(&utc, "Build: %d.%m.%Y, %A  %H:%M");
    return text.str();
}

std::string RunningProgramFile()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX), programFile(RunningProgramFile()) {}

void CAboutDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show)
        return;
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    struct stat file{};
    // With an empty path or a failed stat the control keeps its present text.
    if (!programFile.empty() && stat(programFile.c_str(), &file) == 0)
        SetDlgItemText(IDC_BUILD_STAMP, FormatBuildStamp(file.st_mtime).c_str());
}
