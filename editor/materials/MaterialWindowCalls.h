#pragma once

// What the material and shader windows ask of windows that are not built yet.

// Opens the browse window for an image of a map (0-3) or a stage texture (4 + stage).
void OpenBrowseImagesForMode(int mode, int index);
