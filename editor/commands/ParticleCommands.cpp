/*
 * Maps the particle commands: saving goes to the editor core, while starting and stopping go to
 * the emitter dialog, where both start commands are restarts, of all systems or of the current
 * emitter.
 */
#include "editor/app/EditorCore.h"
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/resources/Resource.h"

void MapParticleCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_SAVE_PARTICLE_SYSTEM, [] { g_editorCore.SaveCurrentParticleSystem(); });
    view.AddCommand(ID_START_ALL_EMITTERS, [] { g_advancedEmitDlg.RestartAllParticleSystems(); });
    view.AddCommand(ID_STOP_ALL_EMITTERS, [] { g_advancedEmitDlg.StopAllParticleSystems(); });
    view.AddCommand(ID_START_SELECTED_EMITTERS, [] { g_advancedEmitDlg.RestartCurrentEmitter(); });
}
