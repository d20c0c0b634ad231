#include "editor/app/EffectsCalls.h"

// The animated object and the particle engine's texture folder arrive with
// the effects library's animation and particle engines; until then the core
// holds no animated object and keeps the folder to itself.
AnimationManager* CreateEditorAnimationManager()
{
    return nullptr;
}

void DeleteEditorAnimationManager(AnimationManager*) {}

void HandParticleTextureDirectory(const char*) {}
