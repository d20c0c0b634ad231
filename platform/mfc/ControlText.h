#pragma once
#include <string>

class QWidget;

// The window text of any widget the framework makes: a window's title, a
// button's or label's text, an edit's contents, an editable combo's edit.
// Titles, captions and labels are shown as a person reads them (every '\'
// a '/'); edits show their text as it is. ControlText gives the text as set.
void SetControlText(QWidget* widget, const std::string& text);
std::string ControlText(QWidget* widget);
