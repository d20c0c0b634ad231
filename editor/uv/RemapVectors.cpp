#include "editor/uv/RemapVectors.h"

namespace {

struct FixedRemap {
    std::uint32_t command;
    Vector3 normal;
    Vector3 flippedNormal;
    Vector3 up;
};

constexpr FixedRemap kFixedRemaps[] = {
    {kCommandRemapTop, {0, -1, 0}, {0, -1, 0}, {0, 0, 1}},
    {kCommandRemapBottom, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
    {kCommandRemapFront, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {kCommandRemapBack, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {kCommandRemapLeft, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {kCommandRemapRight, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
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
