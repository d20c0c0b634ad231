#include "effects/particles/BeamList.h"

void DestroyBeam(std::int32_t) {}
bool GetBeamBounds(std::int32_t, Vector3*, Vector3*) { return false; }
