#include "editor/app/EffectsCalls.h"

#include "effects/particles/PEmitter.h"

// The animated object arrives with the animation engine; until then the core
// holds none.
AnimationManager* CreateEditorAnimationManager()
{
    return nullptr;
}

void DeleteEditorAnimationManager(AnimationManager*) {}

void HandParticleTextureDirectory(const char* folder)
{
    SetParticleTextureDirectory(folder);
}
