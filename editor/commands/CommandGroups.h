#pragma once

class CDravolinth2000View;

// Each group adds its command entries to the view's map; the view's
// constructor calls them in this order. A new group is a file of its own,
// declared here and called there.
void MapFileCommands(CDravolinth2000View& view);
void MapWorkModeCommands(CDravolinth2000View& view);
void MapPreviewCommands(CDravolinth2000View& view);
void MapParticleCommands(CDravolinth2000View& view);
void MapDialogCommands(CDravolinth2000View& view);
void MapAnimationCommands(CDravolinth2000View& view);
void MapBrowseCommands(CDravolinth2000View& view);
void MapUvCommands(CDravolinth2000View& view);
void MapViewCommands(CDravolinth2000View& view);
void MapTextureViewCommands(CDravolinth2000View& view);
void MapGameModeCommand(CDravolinth2000View& view);
void MapClipboardCommands(CDravolinth2000View& view);
