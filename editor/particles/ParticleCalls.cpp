/*
 * Opens the browse window only while the emitter window's selected system is a valid row of the
 * attachment table.
 */
#include "editor/particles/ParticleCalls.h"

#include "editor/app/SceneRecords.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/particles/EmitterWindow.h"

void OpenParticleSystemBrowser()
{
    const int system = g_emitterWindow.selectedSystem;
    if (system >= 0 && system < AttachmentTable.count)
        g_browseImagesWindow.OpenForMode(kBrowseParticleSystem, -1);
}
