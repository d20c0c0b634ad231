/*
 * Runs the file, colour and folder dialogs modally and keeps the user's choice. Each one first
 * offers the request to the installed CommonDialogHost and shows a Qt dialog only when there is
 * none. The two QFileDialog subclasses override accept() to judge the typed name by the file
 * layer's rules before the dialog may close. Paths are POSIX inside the Qt dialogs and are turned
 * into the Windows form on the way out. Cancelling leaves the earlier choice as it was.
 */
#include "platform/mfc/CommonDialogs.h"

#include "platform/mfc/CommonDialogHost.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/Text.h"
#include "platform/mfc/WindowManagerHints.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WinPath.h"
#include "platform/win32/WindowsForm.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// Without a parent the main window steps in. The result is the top-level window around the
// parent's widget, or null when there is no widget, which leaves the dialog without a parent.
QWidget* ParentWidget(CWnd* parent)
{
    if (!parent)
        parent = AfxGetMainWnd();
    return parent && parent->GetWidget() ? parent->GetWidget()->window() : nullptr;
}

// A dialog as the owner of a box it asks; the dialog stays its caller's.
class DialogOwner : public CWnd {
public:
    // Binding gives the Qt dialog a window handle for as long as this object lives, which
    // MessageBoxA needs as its owner.
    explicit DialogOwner(QWidget* dialog) { BindWidget(dialog, 0); }
    ~DialogOwner() override { Detach(); }
};

// Qt's file dialog, deciding whether the chosen file exists as the file
// layer does (each name resolved without regard to case), and asking its
// questions over itself: Qt's own checks match the exact case.
class FileDialogWidget : public QFileDialog {
public:
    FileDialogWidget(QWidget* parent, bool open, DWORD flags) : QFileDialog(parent), open_(open), flags_(flags)
    {
        // Qt's own widget dialog is needed, so that OK runs through accept() below.
        setOption(QFileDialog::DontUseNativeDialog, true);
        // Qt's overwrite question is switched off because accept() asks it; otherwise the user
        // could be asked twice.
        setOption(QFileDialog::DontConfirmOverwrite, true);
        setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // AnyFile lets the name of a missing file through, so that accept() decides whether it
        // will do.
        setFileMode(QFileDialog::AnyFile);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.empty())
            return;
        const ResolvedPath chosen = ResolvePathOnDisk(FromQString(files.front()));
        // A folder is entered instead of chosen, and the dialog stays open.
        if (chosen.exists && QFileInfo(ToQString(chosen.path)).isDir()) {
            setDirectory(ToQString(chosen.path));
            return;
        }
        // Without OFN_FILEMUSTEXIST a missing name is accepted and handed to the caller, who has
        // to cope with it.
        if (open_ && (flags_ & OFN_FILEMUSTEXIST) && !chosen.exists) {
            Ask(chosen.name + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The order of the tests matters: the question comes up only when saving, with the flag
        // set and the file present. Any answer but Yes returns to the dialog with the name still
        // there to change.
        if (!open_ && (flags_ & OFN_OVERWRITEPROMPT) && chosen.exists
            && Ask(chosen.name + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION)
                   != IDYES)
            return;
        QFileDialog::accept();
    }

private:
    int Ask(const std::string& text, unsigned flags)
    {
        DialogOwner owner(this);
        return MessageBoxA(owner.GetSafeHwnd(), text.c_str(), FromQString(windowTitle()).c_str(), flags);
    }

    bool open_;
    DWORD flags_;
};

// Qt's folder dialog, taking a typed folder as the file layer resolves it
// (each name without regard to case): Qt's own look-up matches the exact
// case, and keeps Choose disabled for a name in any other.
class FolderDialogWidget : public QFileDialog {
public:
    FolderDialogWidget(QWidget* parent, const char* title) : QFileDialog(parent, ToQString(title))
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::ShowDirsOnly, true);
        setFileMode(QFileDialog::Directory);
        // These are the object names Qt gives the parts inside its own dialog. If either part is
        // not found, the live enabling is left out and only accept() judges the folder.
        auto* name = findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
        choose_ = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        // (after Qt's own update of the button)
        if (name && choose_)
            connect(name, &QLineEdit::textChanged, this, [this] {
                // This only ever enables the button. Disabling is left to Qt's own update, which
                // has already run for the same change of text.
                if (ChosenFolder())
                    choose_->setEnabled(true);
            });
    }

    void accept() override
    {
        // A name that is no existing folder leaves the dialog open without a message. On success
        // QDialog::accept is called directly, because QFileDialog::accept would repeat the look-up
        // in the exact case and could refuse the name.
        if (const std::optional<std::string> folder = ChosenFolder()) {
            chosen_ = *folder;
            QDialog::accept();
        }
    }

    // The folder chosen on OK (a POSIX path as the disk names it).
    const std::string& Chosen() const { return chosen_; }

private:
    // Empty when nothing is selected, or when the name resolves to nothing or to something other
    // than a folder. Both the button and accept() rely on it, so they agree on what can be chosen.
    std::optional<std::string> ChosenFolder() const
    {
        const QStringList folders = selectedFiles();
        if (folders.empty())
            return std::nullopt;
        const ResolvedPath folder = ResolvePath(FromQString(folders.front()));
        if (!folder.exists || !QFileInfo(ToQString(folder.path)).isDir())
            return std::nullopt;
        return folder.path;
    }

    QPushButton* choose_ = nullptr;
    std::string chosen_;
};

} // namespace

// Null strings become empty ones here, so the rest of the class tests only for empty.
CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : open_(openFileDialog != FALSE), defaultExtension_(defaultExtension ? defaultExtension : ""),
      fileName_(fileName ? fileName : ""), filter_(filter ? filter : ""), parent_(parent)
{
    m_ofn.Flags = flags;
    // One leading dot is dropped: ".txt" and "txt" both give "txt".
    if (!defaultExtension_.empty() && defaultExtension_[0] == '.')
        defaultExtension_.erase(0, 1);
}

// For example, "Text (*.txt)|*.txt;*.log||" splits into "Text (*.txt)", "*.txt;*.log" and an empty
// part, and gives the single filter "Text (*.txt) (*.txt *.log)". Qt reads the patterns from the
// last parentheses, separated by spaces, hence the change from semicolons.
std::vector<std::string> CFileDialog::NameFilters(const std::string& filter)
{
    // "Name (*.a)|*.a;*.b|...||": pairs of a name and its patterns
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos)
            bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> filters;
    // Parts are taken in pairs, so a last name without patterns is dropped; an empty name ends the
    // list.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        filters.push_back(parts[i] + " (" + patterns + ")");
    }
    return filters;
}

// The fields of m_ofn are read only now, so the caller may set them up to this call, and the
// strings they point to must still be alive.
INT_PTR CFileDialog::DoModal()
{
    if (CommonDialogHost* host = GetCommonDialogHost()) {
        FileDialogRequest request{open_,
                                  m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "",
                                  m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "",
                                  fileName_,
                                  defaultExtension_,
                                  filter_,
                                  m_ofn.Flags};
        std::string chosen;
        if (!host->ChooseFile(request, chosen))
            return IDCANCEL;
        path_ = chosen;
        return IDOK;
    }
    FileDialogWidget dialog(ParentWidget(parent_), open_, m_ofn.Flags);
    KeepAboveTopmostWindows(&dialog);
    if (m_ofn.lpstrTitle)
        dialog.setWindowTitle(ToQString(m_ofn.lpstrTitle));
    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
        dialog.setDirectory(ToQString(ToPosixPath(m_ofn.lpstrInitialDir)));
    QStringList filters;
    for (const std::string& filter : NameFilters(filter_))
        filters << ToQString(filter);
    if (!filters.empty())
        dialog.setNameFilters(filters);
    if (!defaultExtension_.empty())
        dialog.setDefaultSuffix(ToQString(defaultExtension_));
    if (!fileName_.empty())
        dialog.selectFile(ToQString(ToPosixPath(fileName_)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().empty())
        return IDCANCEL;
    // The Windows form matters beyond display: GetFileName cuts the path at backslashes only.
    path_ = WindowsFormOf(FromQString(dialog.selectedFiles().front()));
    return IDOK;
}

std::string CFileDialog::GetFileName() const
{
    size_t slash = path_.find_last_of('\\');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

// Works on the bare name so that a dot in a folder does not count: "C:\v1.2\readme" gives an empty
// string, "C:\a.tar.gz" gives "gz".
std::string CFileDialog::GetFileExt() const
{
    std::string name = GetFileName();
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : color_(initial), flags_(flags), parent_(parent)
{
}

INT_PTR CColorDialog::DoModal()
{
    if (CommonDialogHost* host = GetCommonDialogHost()) {
        // The host writes to a copy, so a cancelled choice cannot disturb the current colour.
        COLORREF chosen = color_;
        if (!host->ChooseColor(color_, flags_, chosen))
            return IDCANCEL;
        color_ = chosen;
        return IDOK;
    }
    QColorDialog dialog(ToQColor(color_), ParentWidget(parent_));
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    KeepAboveTopmostWindows(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    color_ = FromQColor(dialog.selectedColor());
    return IDOK;
}

bool BrowseForFolder(CWnd* owner, const char* title, std::string& folder)
{
    if (CommonDialogHost* host = GetCommonDialogHost()) {
        std::string chosen = folder;
        if (!host->ChooseFolder(title ? title : "", chosen))
            return false;
        folder = chosen;
        return true;
    }
    FolderDialogWidget dialog(ParentWidget(owner), title ? title : "");
    KeepAboveTopmostWindows(&dialog);
    if (!folder.empty())
        dialog.setDirectory(ToQString(ToPosixPath(folder)));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Takes the name resolved by accept(), not selectedFiles(), which could still hold the case as
    // typed.
    folder = WindowsFormOf(dialog.Chosen());
    return true;
}
