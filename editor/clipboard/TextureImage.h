#pragma once
#include "render/TextureTable.h"

#include <QImage>
#include <QSize>

// Full-size ARGB32 pictures of device textures, read and written the way
// rdSetTexturePixels wants them.

// The size of the image rdSetTexturePixels reads for the texture: level 0
// times 2 to the power TextureDetailShift, the faces of a cube map one below
// the other; empty for a bad handle.
QSize DeviceImageSize(TextureHandle handle);

// The picture scaled to the size, each pixel from the source pixel that covers it.
QImage ScaleNearest(const QImage& picture, QSize size);

// The texture's level 0 as a picture of the size, each pixel from the texel
// that covers it (a smaller level fills every pixel); null when the texture
// cannot be locked.
QImage ReadTextureImage(TextureHandle handle, QSize size);

// Hands a copy of the picture, scaled to the device image size, to
// rdSetTexturePixels with mipmaps built; false when nothing was written.
bool WriteTextureImage(TextureHandle handle, const QImage& picture);

// A picture of the texture's size from a pasted picture of the same size:
// into the alpha, the texture's colours with alpha p0 (the picture's blue
// byte); else the picture's colours with the texture's alpha, or opaque when
// the texture is null.
QImage MergePicture(const QImage& texture, const QImage& picture, bool intoAlpha);
