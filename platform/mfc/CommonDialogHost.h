#pragma once
#include "platform/win32/WinTypes.h"

#include <string>

class QPrinter;

// What a file dialog asks for.
struct FileDialogRequest {
    bool open = true;
    std::string title;
    std::string initialFolder;    // Windows form, may be empty
    std::string fileName;         // proposed name, may be empty
    std::string defaultExtension; // without the dot
    std::string filter;           // "Name (*.ext)|*.ext||"
    DWORD flags = 0;              // OFN_...
};

// The printing dialogs: Print, Print Preview and Print Setup.
enum class PrintDialogKind { Print, Preview, PageSetup };

// Whoever answers the common dialogs (file, colour, folder, printing). Without a host
// Qt's dialogs are shown; tests install a scripted one. Each answer is true
// for OK with the choice filled in, false for Cancel.
class CommonDialogHost {
public:
    virtual ~CommonDialogHost() = default;
    // `path` comes back in the Windows form.
    virtual bool ChooseFile(const FileDialogRequest& request, std::string& path) = 0;
    virtual bool ChooseColor(COLORREF initial, DWORD flags, COLORREF& chosen) = 0;
    // `folder` holds the start folder on entry and the choice on OK.
    virtual bool ChooseFolder(const std::string& title, std::string& folder) = 0;
    // `printer` holds the page set up so far; the host may change it (its
    // output file, its page). True prints (or keeps the set-up).
    virtual bool ChoosePrint(PrintDialogKind kind, QPrinter& printer) = 0;
};

// Installs a host (null: Qt's dialogs again); returns the previous one.
CommonDialogHost* SetCommonDialogHost(CommonDialogHost* host);
CommonDialogHost* GetCommonDialogHost();
