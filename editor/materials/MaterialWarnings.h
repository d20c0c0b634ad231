#pragma once
#include <string>
#include <vector>

// What the material files and their backups tell: a system-modal box with an
// exclamation icon, captioned "Dravolinth2000" and owned by no window.
void ShowMaterialWarning(const std::string& text);
// One such box: the heading, then each line on a line of its own; nothing
// when there are no lines.
void ShowMaterialWarningList(const std::string& heading, const std::vector<std::string>& lines);
