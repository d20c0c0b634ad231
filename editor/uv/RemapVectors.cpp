/*
 * Looks up the normal and up vector of a fixed remap command in a constant table; an unknown
 * command returns false and leaves the output untouched.
 */
#include "editor/uv/RemapVectors.h"

namespace {

struct FixedRemap {
    std::uint32_t command;
    Vector3 normal;
    Vector3 flippedNormal;
    Vector3 up;
};

// Top and bottom repeat one normal, so the flag turns only the four sides: front goes from -Z to
// +X.
constexpr FixedRemap kFixedRemaps[] = {
    {ID_REMAP_TOP, {0, -1, 0}, {0, -1, 0}, {0, 0, 1}},
    {ID_REMAP_BOTTOM, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
    {ID_REMAP_FRONT, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {ID_REMAP_BACK, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {ID_REMAP_LEFT, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {ID_REMAP_RIGHT, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
};

} // namespace

bool FixedRemapVectors(std::uint32_t command, bool flipMaxDir, RemapVectors* out)
{
    for (const FixedRemap& remap : kFixedRemaps) {
        if (remap.command == command) {
            *out = {flipMaxDir ? remap.flippedNormal : remap.normal, remap.up};
            return true;
        }
    }
    return false;
}
