// The editor's global objects, constructed in this order before start-up and
// destroyed in the reverse order at exit. The engine objects that live in
// functions are made at their places here, so that they also outlive the
// windows and the editor core whose destructors still reach them; the device
// layer's state is made before every global and destroyed after them.
#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorApp.h"
#include "editor/app/EditorCore.h"
#include "editor/app/StartFolder.h"
#include "editor/app/StartupGlobals.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderFunctions.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "effects/PlaybackClock.h"
#include "effects/animation/AnimationPack.h"
#include "effects/animation/DeformedVertexCache.h"
#include "effects/animation/VertexBlocks.h"
#include "effects/particles/BeamList.h"
#include "effects/particles/EmitterTable.h"
#include "effects/particles/PSystem.h"
#include "effects/particles/ParticleFile.h"
#include "effects/particles/ParticleListState.h"
#include "effects/particles/ParticleSystems.h"
#include "effects/sound/ReverbZones.h"
#include "effects/sound/SoundLayer.h"
#include "effects/sound/SoundManager.h"
#include "foundation/NameTable.h"
#include "foundation/PackFileSystem.h"
#include "render/MaterialCache.h"

namespace {

// Makes the engine objects that live in functions, at this place of the order.
struct MadeHere {
    template <typename Make>
    explicit MadeHere(Make make)
    {
        make();
    }
};

} // namespace

std::string g_startFolder;
HCURSOR g_arrowCursor = nullptr;
HCURSOR g_editorCursors[9] = {};
std::int32_t g_objectWindowVisible = 0;
std::int32_t g_projectionWindowVisible = 0;
std::int32_t g_textureWindowVisible = 0;
std::int32_t g_emitterWindowVisible = 0;
std::int32_t g_3dViewWindowVisible = 0;

// The caches the mesh and its particle systems load into.
const MadeHere g_loadedCaches([] {
    MaterialCache::GetCount();
    GetParticleFileCache();
});
// The emitter dialog's picker table and the identity key transform are
// constant data; the pack is read in main(), before the main window exists.
const MadeHere g_animationPack(AnimationPackHolder);
const MadeHere g_particleList(GetParticleListState);
const MadeHere g_particleSystemMap(GetPSystemMap);
const MadeHere g_particleSystems([] {
    GetLiveSystemCount();
    EmitterExists(0);
});
const MadeHere g_beamList(GetBeamList);
const MadeHere g_packArchives(GetPackFileSystem);
const MadeHere g_firstVertexBlock(GetActiveVertexBlocks);
const MadeHere g_deformedVertexCache(GetDeformedVertexCache);
const MadeHere g_objectNames(ObjectNameTable);
const MadeHere g_eventNames(EventNameTable);
const MadeHere g_soundLayer(IsSoundLayerStarted);
const MadeHere g_reverbZones(GetReverbZoneCount);
const MadeHere g_soundManager(GetSoundManager);
const MadeHere g_playbackClock(GetGlobalClock);
CObjectWindow g_objectWindow;
C3DViewWindow g_3dViewWindow;
CProjectionWindow g_projectionWindow;
CTextureWindow g_textureWindow;
EditorCore g_editorCore;
CMaterialWindow g_materialWindow;
CShaderWindow g_shaderWindow;
CBrowseImagesWindow g_browseImagesWindow;
CFunctionWindow g_functionWindow;
CAdvancedEmitDlg g_advancedEmitDlg;
CEmitterWindow g_emitterWindow;
CAnimationDlg g_animationDlg;
std::array<ShaderEnum, kMaxShaderEnums> ShaderEnumTable;
std::array<ShaderFunction, kMaxShaderFunctions> ShaderFunctionTable;
CEditorApp g_theApp;
