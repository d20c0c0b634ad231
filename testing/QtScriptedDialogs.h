#pragma once
#include "platform/mfc/CommonDialogHost.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A common-dialog host for tests: records every file, colour and folder
// dialog and answers each from its own script (a choice, or nullopt for
// Cancel). A dialog that finds its script empty is answered with Cancel and
// counted; the destructor fails the test in that case.
class ScriptedDialogs : public CommonDialogHost {
public:
    struct Folder {
        std::string title;
        std::string start;
    };
    struct Print {
        PrintDialogKind kind;
        bool landscape; // the page the dialog was shown with
    };
    // Sets up the printer as a user would in the dialog (output file, page).
    using PrintAnswer = std::function<void(QPrinter&)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void AnswerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    void AnswerColor(std::optional<COLORREF> color) { colors_.push_back(color); }
    void AnswerFolder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }
    void AnswerPrint(std::optional<PrintAnswer> answer) { prints_.push_back(std::move(answer)); }

    const std::vector<FileDialogRequest>& FileRequests() const { return fileRequests_; }
    // The initial colour of each colour dialog.
    const std::vector<COLORREF>& ColorRequests() const { return colorRequests_; }
    const std::vector<Folder>& FolderRequests() const { return folderRequests_; }
    const std::vector<Print>& PrintRequests() const { return printRequests_; }

    bool ChooseFile(const FileDialogRequest& request, std::string& path) override;
    bool ChooseColor(COLORREF initial, DWORD flags, COLORREF& chosen) override;
    bool ChooseFolder(const std::string& title, std::string& folder) override;
    bool ChoosePrint(PrintDialogKind kind, QPrinter& printer) override;

private:
    std::deque<std::optional<std::string>> files_;
    std::deque<std::optional<COLORREF>> colors_;
    std::deque<std::optional<std::string>> folders_;
    std::deque<std::optional<PrintAnswer>> prints_;
    std::vector<FileDialogRequest> fileRequests_;
    std::vector<COLORREF> colorRequests_;
    std::vector<Folder> folderRequests_;
    std::vector<Print> printRequests_;
    int unexpected_ = 0;
    CommonDialogHost* previous_;
};
