#include "editor/app/EditorCore.h"

#include "editor/app/EditorRegistry.h"
#include "editor/app/EffectsCalls.h"
#include "editor/app/SceneRecords.h"
#include "foundation/RegistryKey.h"
#include "render/FastInvSqrt.h"

EditorCore::EditorCore()
{
    SceneObjectTable = {};
    RegistryKey settings;
    if (settings.Create(HKEY_CURRENT_USER, kSettingsKey))
        settings.QueryValue("flipmaxdir", &flipMaxDir, sizeof flipMaxDir);
    animationManager = CreateEditorAnimationManager();
    BuildInvSqrtTable();
}

EditorCore::~EditorCore()
{
    DeleteEditorAnimationManager(animationManager);
}
