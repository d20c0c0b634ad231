#pragma once
#include <string>

// A system-modal box owned by the main window; the answer.
int ShowEditorBox(const std::string& text, const char* caption, unsigned iconAndButtons);
void ShowEditorError(const std::string& text);
void ShowEditorWarning(const std::string& text);
// The question before an existing file is replaced; true for Yes.
bool AskFileOverwrite();
// The text in the main frame's status bar.
void ShowEditorStatus(const std::string& text);
