#include "editor/app/EffectsCalls.h"

#include "effects/animation/AnimationManager.h"
#include "effects/particles/PEmitter.h"

// The core's one animated object, empty until an animation is loaded.
AnimationManager* CreateEditorAnimationManager()
{
    return new AnimationManager("");
}

void DeleteEditorAnimationManager(AnimationManager* manager)
{
    delete manager;
}

void HandParticleTextureDirectory(const char* folder)
{
    SetParticleTextureDirectory(folder);
}
