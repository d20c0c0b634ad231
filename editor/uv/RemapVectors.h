#pragma once
#include "editor/resources/Resource.h"
#include "foundation/Vector3.h"

#include <cstdint>

struct RemapVectors {
    Vector3 normal;
    Vector3 up;
};

// The normal and up of a fixed remap command; "flipmaxdir" swaps the
// horizontal directions. False for any other command.
bool FixedRemapVectors(std::uint32_t command, bool flipMaxDir, RemapVectors* out);

// The commands of the projection window's direction letters "F", "B", "T",
// "M", "L", "R", top to bottom.
inline constexpr std::uint32_t kDirectionLetterCommands[6] = {
    ID_REMAP_FRONT, ID_REMAP_BACK, ID_REMAP_TOP, ID_REMAP_BOTTOM, ID_REMAP_LEFT, ID_REMAP_RIGHT,
};
inline constexpr const char* kDirectionLetters[6] = {"F", "B", "T", "M", "L", "R"};
