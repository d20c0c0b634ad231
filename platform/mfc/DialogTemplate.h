#pragma once
#include "platform/mfc/Resources.h"

#include <QFont>
#include <QRect>

class QWidget;

// Dialog units: with the template font "MS Sans Serif" 8 the base units are
// 6 x 13 pixels, so a horizontal unit is 1.5 pixels and a vertical unit
// 1.625, whatever font stands in.
inline constexpr int DialogBaseUnitX = 6;
inline constexpr int DialogBaseUnitY = 13;

int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
QRect DialogRectToPixels(int x, int y, int cx, int cy);

// The stand-in for the template font (Liberation Sans, else DejaVu Sans) at
// the pixel size of `pointSize` at 96 dots per inch.
QFont DialogFont(int pointSize);

// Makes the widgets of every control of a template inside `dialog`, in
// template order, at the pixel positions their dialog units give.
void BuildDialogControls(QWidget* dialog, const DialogResource& resource);
