#pragma once
#include <string>
#include <vector>

class QWidget;

// The texts of a dialog's controls that do not fit their control in its own
// font: push buttons, check boxes, radio buttons, group box titles, labels and
// the entries of drop-down lists. One "id: text" line per clipped text;
// owner-drawn buttons and empty texts are left out.
std::vector<std::string> ClippedControlTexts(const QWidget& dialog);
