/*
 * Shows the editor's message boxes and status text; the error, warning and overwrite helpers go
 * through ShowEditorBox, which adds the system-modal flag.
 */
#include "editor/app/EditorMessages.h"

#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/MessageBox.h"

int ShowEditorBox(const std::string& text, const char* caption, unsigned iconAndButtons)
{
    // Without a main window the box gets a null owner and still appears.
    CWnd* main = AfxGetMainWnd();
    return MessageBoxA(main ? main->GetSafeHwnd() : nullptr, text.c_str(), caption,
                       iconAndButtons | MB_SYSTEMMODAL);
}

void ShowEditorError(const std::string& text)
{
    ShowEditorBox(text, "Error", MB_OK | MB_ICONSTOP);
}

void ShowEditorWarning(const std::string& text)
{
    ShowEditorBox(text, "Warning", MB_OK | MB_ICONEXCLAMATION);
}

bool AskFileOverwrite()
{
    return ShowEditorBox("File already exist. Overwrite?", "File exist", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ShowEditorStatus(const std::string& text)
{
    // The cast gives null for a missing or non-frame main window; the text is then dropped.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(text.c_str());
}
