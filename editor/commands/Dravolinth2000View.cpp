/*
 * Fills the view's command map once, at construction: each group adds its handlers through the
 * view, and the update entries are mapped after all of them.
 */
#include "editor/commands/Dravolinth2000View.h"

#include "editor/commands/CommandGroups.h"

CDravolinth2000View::CDravolinth2000View()
{
    MapPrintCommands();
    MapFileCommands(*this);
    MapWorkModeCommands(*this);
    MapPreviewCommands(*this);
    MapParticleCommands(*this);
    MapDialogCommands(*this);
    MapAnimationCommands(*this);
    MapBrowseCommands(*this);
    MapUvCommands(*this);
    MapViewCommands(*this);
    MapTextureViewCommands(*this);
    MapGameModeCommand(*this);
    MapClipboardCommands(*this);
    MapUpdateEntries();
}
