#pragma once
#include "foundation/Vector3.h"

#include <cstdint>

// Commands of the fixed remap directions.
enum : std::uint32_t {
    kCommandRemapTop = 32798,
    kCommandRemapBottom = 32799,
    kCommandRemapFront = 32800,
    kCommandRemapBack = 32801,
    kCommandRemapLeft = 32803,
    kCommandRemapRight = 32804,
};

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
    kCommandRemapFront, kCommandRemapBack, kCommandRemapTop, kCommandRemapBottom, kCommandRemapLeft, kCommandRemapRight,
};
inline constexpr const char* kDirectionLetters[6] = {"F", "B", "T", "M", "L", "R"};
