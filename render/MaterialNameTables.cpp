/*
 * Turns names from material scripts into numbers by scanning small constant tables. The four
 * public functions differ only in the table they hand to one shared lookup, and no state changes
 * at run time.
 */
#include "render/MaterialNameTables.h"

#include <cstring>
#include <span>

namespace {

struct NamedValue {
    const char* name;
    std::int32_t value;
};

constexpr NamedValue kTextureOps[] = {
    {"SELECT_TEXTURE", 2}, {"SELECT_DIFFUSE", 3}, {"MODULATE", 4},     {"MODULATE2X", 5},
    {"MODULATE4X", 6},     {"ADD", 7},            {"ADDSIGNED", 8},    {"ADDSIGNED2X", 9},
    {"SUBTRACT", 10},      {"ADDSMOOTH", 11},     {"INV_SUBTRACT", 27},
};

constexpr NamedValue kBlendFactors[] = {
    {"ZERO", 1},          {"ONE", 2},            {"SRC_COLOR", 3},     {"INVSRC_COLOR", 4},
    {"SRC_ALPHA", 5},     {"INVSRC_ALPHA", 6},   {"DEST_ALPHA", 7},    {"INVDEST_ALPHA", 8},
    {"DEST_COLOR", 9},    {"INVDEST_COLOR", 10}, {"SRC_ALPHASAT", 11}, {"BOTHSRC_ALPHA", 12},
    {"BOTHINVSRC_ALPHA", 13},
};

constexpr NamedValue kDiffuseChannels[] = {
    {"DIFFUSE_R", 0}, {"DIFFUSE_G", 1},   {"DIFFUSE_B", 2},
    {"DIFFUSE_A", 3}, {"DIFFUSE_RGB", 4}, {"DIFFUSE_RGBA", 5},
};

constexpr NamedValue kUvAxes[] = {{"USE_U", 0}, {"USE_V", 1}, {"USE_UV", 2}};

// Callers must test for a negative result, not for zero: DIFFUSE_R and USE_U are valid and map to
// 0. For example, "MODULATE" gives 4 from kTextureOps, while "modulate" matches no entry and gives
// -1.
std::int32_t Lookup(std::span<const NamedValue> table, const char* name)
{
    // strcmp needs two valid strings, so null is answered like an unknown name.
    if (name == nullptr)
        return -1;
    for (const NamedValue& entry : table) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.value;
    }
    return -1;
}

} // namespace

std::int32_t TextureOpFromName(const char* name) { return Lookup(kTextureOps, name); }
std::int32_t BlendFactorFromName(const char* name) { return Lookup(kBlendFactors, name); }
std::int32_t DiffuseChannelFromName(const char* name) { return Lookup(kDiffuseChannels, name); }
std::int32_t UvAxisFromName(const char* name) { return Lookup(kUvAxes, name); }
