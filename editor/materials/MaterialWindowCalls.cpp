/*
 * Defines the browse call with an empty body; nothing opens.
 */
#include "editor/materials/MaterialWindowCalls.h"

void OpenBrowseImagesForMode(int, int) {}
