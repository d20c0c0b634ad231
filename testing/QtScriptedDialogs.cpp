/*
 * Replaces the common dialogs with queued answers by installing itself as their host while it
 * lives. Each call first records what it was asked and then takes the front answer of its own
 * queue. The earlier host comes back in the destructor, so nested instances must end in reverse
 * order.
 */
#include "testing/QtScriptedDialogs.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// The next scripted answer into `value`; false for Cancel or an empty script.
template <typename T>
bool Next(std::deque<std::optional<T>>& script, T& value, int& unexpected)
{
    // An empty script is counted, a scripted Cancel is not; in both cases `value` keeps what the
    // caller put there.
    if (script.empty()) {
        ++unexpected;
        return false;
    }
    std::optional<T> answer = script.front();
    script.pop_front();
    if (!answer)
        return false;
    value = *answer;
    return true;
}

} // namespace

ScriptedDialogs::ScriptedDialogs() : previous_(SetCommonDialogHost(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    SetCommonDialogHost(previous_);
    EXPECT_EQ(unexpected_, 0) << "common dialogs shown without a scripted answer";
}

bool ScriptedDialogs::ChooseFile(const FileDialogRequest& request, std::string& path)
{
    fileRequests_.push_back(request);
    return Next(files_, path, unexpected_);
}

bool ScriptedDialogs::ChooseColor(COLORREF initial, DWORD, COLORREF& chosen)
{
    colorRequests_.push_back(initial);
    return Next(colors_, chosen, unexpected_);
}

bool ScriptedDialogs::ChooseFolder(const std::string& title, std::string& folder)
{
    // `folder` is both input and output, so the start folder is recorded before the answer
    // overwrites it.
    folderRequests_.push_back({title, folder});
    return Next(folders_, folder, unexpected_);
}

bool ScriptedDialogs::ChoosePrint(PrintDialogKind kind, QPrinter& printer)
{
    // The orientation is read before the answer runs, because the answer may change the printer's
    // page.
    printRequests_.push_back({kind, printer.pageLayout().orientation() == QPageLayout::Landscape});
    PrintAnswer answer;
    if (!Next(prints_, answer, unexpected_))
        return false;
    answer(printer);
    return true;
}
