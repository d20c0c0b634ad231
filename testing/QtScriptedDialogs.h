#pragma once
#include "platform/mfc/CommonDialogHost.h"

#include <deque>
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

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void AnswerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    void AnswerColor(std::optional<COLORREF> color) { colors_.push_back(color); }
    void AnswerFolder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }

    const std::vector<FileDialogRequest>& FileRequests() const { return fileRequests_; }
    // The initial colour of each colour dialog.
    const std::vector<COLORREF>& ColorRequests() const { return colorRequests_; }
    const std::vector<Folder>& FolderRequests() const { return folderRequests_; }

    bool ChooseFile(const FileDialogRequest& request, std::string& path) override;
    bool ChooseColor(COLORREF initial, DWORD flags, COLORREF& chosen) override;
    bool ChooseFolder(const std::string& title, std::string& folder) override;

private:
    std::deque<std::optional<std::string>> files_;
    std::deque<std::optional<COLORREF>> colors_;
    std::deque<std::optional<std::string>> folders_;
    std::vector<FileDialogRequest> fileRequests_;
    std::vector<COLORREF> colorRequests_;
    std::vector<Folder> folderRequests_;
    int unexpected_ = 0;
    CommonDialogHost* previous_;
};
