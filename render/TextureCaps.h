#pragma once

// Whether the device's cube textures can have mip levels.
bool HasCubeMipCaps();
