/*
 * Forwards the Animation dialog's particle browsing to the global browse window.
 */
#include "editor/animation/AnimationCalls.h"

#include "editor/browse/BrowseImagesWindow.h"

void OpenBrowseWindowForAnimation()
{
    g_browseImagesWindow.OpenForMode(kBrowseParticleName, -1);
}
