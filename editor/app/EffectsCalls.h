#pragma once

class AnimationManager;

// The editor core's calls into the animation and particle engines, kept in
// one place.
AnimationManager* CreateEditorAnimationManager();
void DeleteEditorAnimationManager(AnimationManager* manager);
void HandParticleTextureDirectory(const char* folder);
