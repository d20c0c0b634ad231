/*
 * Sets up and tears down the central object: construction clears the scene table, makes the
 * animation manager and installs the material hook, and destruction restores material backups
 * before deleting that manager.
 */
#include "editor/app/EditorCore.h"

#include "editor/app/EditorRegistry.h"
#include "editor/app/EffectsCalls.h"
#include "editor/app/SceneRecords.h"
#include "foundation/RegistryKey.h"
#include "render/FastInvSqrt.h"
#include "render/MaterialForTexture.h"

EditorCore::EditorCore()
{
    SceneObjectTable = {};
    RegistryKey settings;
    // When the key cannot be opened, flipMaxDir keeps its initial 0.
    if (settings.Create(HKEY_CURRENT_USER, kSettingsKey))
        settings.QueryValue("flipmaxdir", &flipMaxDir, sizeof flipMaxDir);
    animationManager = CreateEditorAnimationManager();
    BuildInvSqrtTable();
    SetMaterialForTextureHook(LoadEditorMaterialForTexture);
}

EditorCore::~EditorCore()
{
    // At exit the caches and windows are gone already; only the backups go back.
    PutBackMaterialBackups();
    DeleteEditorAnimationManager(animationManager);
}
