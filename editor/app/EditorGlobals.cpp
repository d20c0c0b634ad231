// The editor's global objects, constructed in this order before start-up and
// destroyed in the reverse order at exit.
#include "editor/animation/AnimationDlg.h"
#include "editor/app/EditorCore.h"
#include "editor/app/StartFolder.h"
#include "editor/browse/BrowseImagesWindow.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"

char g_startFolder[260] = {};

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
