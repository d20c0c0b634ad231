#pragma once

class QWidget;

// A value control (drop-down list, slider) that turns the wheel into value
// changes only while it has the focus; otherwise the wheel goes on to its
// dialog, so scrolling a tall dialog past it leaves its value alone.
void TakeWheelOnlyWithFocus(QWidget* control);
