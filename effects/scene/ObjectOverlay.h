#pragma once
#include "foundation/Matrix4.h"

#include <cstdint>

// The 3D view's overlay over an animated part: mode 0 wireframe, 1 colour.
using ObjectOverlayFunction = void (*)(const Matrix4* objectMatrix, int mode, int objectIndex);

// What the editor's 3D view installs: its overlay routine and the two view
// settings that switch it on (read at every draw).
struct ObjectOverlayHooks {
    ObjectOverlayFunction draw = nullptr;
    const std::uint8_t* wireframe = nullptr;
    const std::uint16_t* colourOverlayMode = nullptr;
};

void SetObjectOverlayHooks(const ObjectOverlayHooks& hooks);
const ObjectOverlayHooks& GetObjectOverlayHooks();
