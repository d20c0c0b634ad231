/*
 * Shows warnings in a message box; the list form first joins its lines into one string, so several
 * problems cost the user a single box.
 */
#include "editor/materials/MaterialWarnings.h"

#include "platform/win32/MessageBox.h"

void ShowMaterialWarning(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "Dravolinth2000", MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

void ShowMaterialWarningList(const std::string& heading, const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    std::string text = heading;
    for (const std::string& line : lines)
        text += "\n" + line;
    ShowMaterialWarning(text);
}
