#pragma once
#include <string>

// The TGA pictures of the sample, below the current folder: the background, the tile, every texture
// below Textures\ and the particle sprites. False when one cannot be saved.
bool WriteSampleImages(std::string& error);
