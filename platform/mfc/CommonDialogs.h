#pragma once
#include "platform/mfc/Dialog.h"

#include <string>
#include <vector>

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// The open and save dialog. The filter is "Name (*.ext)|*.ext|...||"; the
// default extension is added to a name without one; the chosen path comes
// back in the Windows form. Whether the chosen file exists (for the overwrite
// question and for a file that must exist) is decided as the file layer
// resolves names, without regard to case; the dialog owns its boxes.
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    INT_PTR DoModal();
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;
    std::string GetFileExt() const;

    struct {
        const char* lpstrInitialDir = nullptr;
        const char* lpstrTitle = nullptr;
        DWORD Flags = 0;
    } m_ofn;

    // Qt's name filters of a Win32 filter string.
    static std::vector<std::string> NameFilters(const std::string& filter);

private:
    bool open_;
    std::string defaultExtension_;
    std::string fileName_;
    std::string filter_;
    CWnd* parent_;
    std::string path_;
};

inline constexpr DWORD CC_RGBINIT = 0x0001;
inline constexpr DWORD CC_FULLOPEN = 0x0002;
inline constexpr DWORD CC_ANYCOLOR = 0x0100;

// The colour dialog.
class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal();
    COLORREF GetColor() const { return color_; }

private:
    COLORREF color_;
    DWORD flags_;
    CWnd* parent_;
};

// The folder browser: true with the chosen folder (Windows form) on OK;
// `folder` is also the folder it starts in.
bool BrowseForFolder(CWnd* owner, const char* title, std::string& folder);
