#pragma once
#include "foundation/Vector3.h"

#include <cstdint>

// Deletes the beam of that id; an id not in the list is ignored.
void DestroyBeam(std::int32_t id);
// The box of the beam of that id; false when the list does not hold it.
bool GetBeamBounds(std::int32_t id, Vector3* min, Vector3* max);
