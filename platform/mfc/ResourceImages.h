#pragma once
#include "platform/win32/WinTypes.h"

#include <QImage>
#include <QPixmap>
#include <span>
#include <string_view>

struct DataResource;

// The picture of an image resource (BITMAP, ICON): an SVG drawing rendered at
// `scale` times its own size, with `scale` as its device pixel ratio; any
// other format decoded as it is (the scale does not apply). Null when the
// bytes hold no picture.
QImage DecodeResourceImage(std::span<const unsigned char> bytes, qreal scale = 1);

// The picture of resource `type` `id` for a screen of `devicePixelRatio`: a
// drawing is rendered at that ratio, so it stays sharp on a HiDPI screen.
// Null when missing.
QPixmap ResourcePixmap(std::string_view type, UINT id, qreal devicePixelRatio);
