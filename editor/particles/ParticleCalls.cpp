#include "editor/particles/ParticleCalls.h"

// The browse window's particle-system mode (OpenForMode with -2) arrives with
// that window; until then the button opens nothing.
void OpenParticleSystemBrowser() {}
