#pragma once
#include <QImage>
#include <string>

// A picture sampled from a .tga file for a list row or the preview.
struct ThumbnailPicture {
    QImage image;         // at most size x size pixels; null when the file could not be loaded
    std::string sizeText; // "%dx%dx%db" of the file's image, empty when it could not be loaded
};

// Loads the image and samples it by nearest pixel with the step
// max(width, height) / size (at least 1.0), so the longer side of a larger
// image gets `size` pixels and a smaller one is kept 1:1. Grey pixels give
// equal red, green and blue; 16-bit ones are expanded as textures are.
ThumbnailPicture SampleThumbnail(const char* path, int size);
