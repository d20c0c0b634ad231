#pragma once
#include <cstdint>

class CBitmap;

// Makes the bitmap an ARGB32 picture of a TGA file, row by row as the file's
// rows run from the top: 32-bit pixels with their alpha, 24-bit opaque,
// 16-bit as 5-5-5 (with its alpha bit where the file gives alpha bits),
// 8-bit as grey. False, leaving the bitmap alone, when the file does not
// load; else the picture's bits per pixel and the file's alpha bits are
// given back.
bool FillMaterialImage(CBitmap& bitmap, const char* tgaPath, std::uint32_t& bitsPerPixel, std::uint8_t& alphaBits);
