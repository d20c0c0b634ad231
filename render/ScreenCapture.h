#pragma once
#include <cstdint>

// The picture the device last presented into its window.

// Writes it as a 24-bit top-down .tga file of back-buffer width x height.
void rdCaptureScreen(const char* fileName);
// Copies the block from (x0, y0) to (x1, y1) of it into the buffer, 3 bytes
// per pixel (blue, green, red), rows of (x1 - x0) x 3 bytes, top row first;
// nothing when x1 <= x0 or y1 <= y0. Pixels outside the picture are black.
void rdReadScreenRect(std::uint8_t* target, int x0, int y0, int x1, int y1);
