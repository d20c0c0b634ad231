#pragma once
#include "platform/mfc/Dialog.h"

#include <ctime>
#include <string>

// The About box (IDD_ABOUTBOX); control IDC_BUILD_STAMP shows the build stamp.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    // Top-most, and the stamp of the program file when it exists.
    void OnShowWindow(BOOL show, UINT status) override;

    // The running program file.
    std::string programFile;
};

// "1.2 - Build: %d.%m.%Y, %A  %H:%M" of the time in UTC, with C-locale names.
std::string FormatBuildStamp(std::time_t modified);
// The running program's file.
std::string RunningProgramFile();
