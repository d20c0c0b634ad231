/*
 * Holds the fixed tables behind the emitter dialog: flag texts with their controls, names of
 * enumerated values, and one description per particle property kind. The accessors hand out spans
 * over these static arrays, which stay valid for the whole run. Property questions all go through
 * FindPropertyKind, so a code outside the table is handled in one place. Since positions carry
 * meaning in most of the tables, reordering rows changes what stored values mean.
 */
#include "editor/particles/EmitterTables.h"

#include "editor/resources/Resource.h"
#include "effects/particles/ParticleProperties.h"

namespace {

// Each row carries its own bit, so the row order is free here, unlike in the name lists below.
// Bits 0x1 and 0x2 have no row.
constexpr EmitterFlagInfo kFlags[] = {
    {0x4, "rotate emitter to object direction", IDC_ROTATE_TO_OBJECT_DIRECTION},
    {0x8, "Rotate particle into emitter\ndirection", IDC_ROTATE_INTO_EMITTER_DIRECTION},
    {0x10, "Apply wind to particles", IDC_APPLY_WIND},
    {0x20, "Repeat particle properties for\nbinded particles", IDC_REPEAT_PROPERTIES},
    {0x40, "Dynamically lit particles", IDC_DYNAMICALLY_LIT},
    {0x80, "Rotate particle into move direction", IDC_ROTATE_INTO_MOVE_DIRECTION},
    {0x100, "Move particle with particle emitter", IDC_MOVE_WITH_EMITTER},
    {0x200, "Draw particle from emitter's bottom", IDC_DRAW_FROM_BOTTOM},
    {0x400, "Collide particle", IDC_COLLIDE},
    {0x800, "Kill on collision", IDC_KILL_ON_COLLISION},
    {0x1000, "Kill on special collision", IDC_KILL_ON_SPECIAL_COLLISION},
    {0x2000, "Play kill particle on collision", IDC_PLAY_KILL_PARTICLE},
    {0x4000, "Random texture frame", IDC_RANDOM_TEXTURE_FRAME},
};

constexpr const char* kEmitterTypes[] = {"Generic emitter", "Emitter binded particle"};
constexpr const char* kGenerators[] = {"Random", "Pulse", "Cycle", "Wave Cycle"};
constexpr const char* kDrawMethods[] = {"Orthogonal", "Horizontal", "Emitter direction", "Vertical", "Perpendicular"};
// "Src alpha" stands at position 4 and so means the value 5; a reader must subtract 1 before
// indexing.
constexpr const char* kBlends[] = {"Zero",          "One",           "Src color",      "Inv src color", "Src alpha",
                                   "Inv src alpha", "Dest alpha",    "Inv dest alpha", "Dest color",    "Inv dest color",
                                   "Src alpha sat", "B src alpha",   "B inv src alpha"};

using V = PropertyValueClass;
using F = PickerFolder;

constexpr PropertyKindInfo Number(const char* name) { return {name, V::Number, false, true, F::None, nullptr, nullptr}; }
constexpr PropertyKindInfo Colour(const char* name) { return {name, V::Colour, false, true, F::None, nullptr, nullptr}; }
// Variance is a parameter because the constant kinds differ in it: both loop counts have none, the
// beam constants do.
constexpr PropertyKindInfo Constant(const char* name, bool variance)
{
    return {name, V::Number, true, variance, F::None, nullptr, nullptr};
}
// The filter and extension are either both given or both null. A string kind that names no file,
// such as "Binded entity name", passes F::None and nulls.
constexpr PropertyKindInfo Picked(const char* name, F folder, const char* filter, const char* extension, bool constant)
{
    return {name, V::String, constant, true, folder, filter, extension};
}

// The property code is the index into this array, so a row may only be added at the end, together
// with a larger kParticlePropertyKindCount. Too many rows fail to compile, but too few leave
// zeroed rows with a null name. "Color" is code 0 and "Binded mesh" is code 43.
constexpr PropertyKindInfo kKinds[kParticlePropertyKindCount] = {
    Colour("Color"),
    Number("Opacity"),
    Number("Rotation"),
    Number("Rotation Speed"),
    Number("Size - Width"),
    Number("Size - Height"),
    Number("Speed"),
    Number("Up/Down Speed"),
    Colour("Light - color"),
    Number("Light - radius"),
    Number("Light - falloff"),
    {"Light - state", V::State, false, true, F::None, nullptr, nullptr},
    Number("Wind - weight"),
    Number("Size - square"),
    Number("Camera - shake"),
    Number("Camera - flash"),
    Picked("Play 3D Sound", F::Sounds, "3D Sound (*.wav)|*.wav||", ".wav", false),
    Picked("Play 2D Sound", F::Sounds, "2D Sound (*.wav)|*.wav||", ".wav", false),
    Number("Dampening"),
    Number("Grav - weight"),
    Number("Water impact weight"),
    Number("3D Sound - Range"),
    Number("3D Sound - Falloff"),
    Constant("3D Sound - Loopcount", false),
    Number("2D Sound - Volume"),
    Number("2D Sound - Panning"),
    Constant("2D Sound - Loopcount", false),
    Constant("Beam - Node Bits", true),
    Constant("Beam - Time Scale", true),
    Constant("Beam - Time Exponent", true),
    Number("Beam - Wave Amplitude"),
    Number("Beam - Thickness"),
    Number("Beam - Min. Thickness Coef"),
    Number("Beam - Amplitude Exponent"),
    Number("Beam - Flickering Exponent"),
    Number("Beam - Jump Period"),
    Number("Beam - Max. Jump Period Coef"),
    Colour("Beam - Start Color"),
    Colour("Beam - End Color"),
    Number("Damage - Per Second"),
    Number("Damage - Radius"),
    Picked("Beam - Target Hit Particle", F::Particles, "Particle System (*.psf)|*.psf||", ".psf", false),
    Picked("Binded entity name", F::None, nullptr, nullptr, true),
    Picked("Binded mesh", F::GameModels, "Mesh file (*.msh)|*.msh||", ".msh", true),
};

} // namespace

std::span<const EmitterFlagInfo> EmitterFlagTable() { return kFlags; }
std::span<const char* const> EmitterTypeNames() { return kEmitterTypes; }
std::span<const char* const> GeneratorNames() { return kGenerators; }
std::span<const char* const> DrawMethodNames() { return kDrawMethods; }
std::span<const char* const> BlendNames() { return kBlends; }

const PropertyKindInfo* FindPropertyKind(std::uint32_t code)
{
    // The code is unsigned, so this one comparison also turns away a -1 that was converted to it.
    return code < kParticlePropertyKindCount ? &kKinds[code] : nullptr;
}

namespace {

// An unknown code answers false to every question, so a false from IsStringKind does not prove
// that the kind is a number. The tests capture nothing, which lets the lambdas convert to a plain
// function pointer.
bool KindIs(std::uint32_t code, bool (*test)(const PropertyKindInfo&))
{
    const PropertyKindInfo* kind = FindPropertyKind(code);
    return kind && test(*kind);
}

} // namespace

// True for codes 0, 8, 37 and 38.
bool IsColourKind(std::uint32_t code)
{
    return KindIs(code, [](const PropertyKindInfo& k) { return k.valueClass == V::Colour; });
}
// True for code 11 alone.
bool IsStateKind(std::uint32_t code)
{
    return KindIs(code, [](const PropertyKindInfo& k) { return k.valueClass == V::State; });
}
// True for the two sound files (16, 17), the hit particle (41), the entity name (42) and the mesh
// (43). Only the last two of these are also constant.
bool IsStringKind(std::uint32_t code)
{
    return KindIs(code, [](const PropertyKindInfo& k) { return k.valueClass == V::String; });
}
// True for codes 23, 26 to 29, 42 and 43. This is independent of the value class, as numbers and
// strings both occur among them.
bool IsConstantKind(std::uint32_t code)
{
    return KindIs(code, [](const PropertyKindInfo& k) { return k.constant; });
}
// Among known codes only the loop counts, 23 and 26, give false; colours, states and strings give
// true as well.
bool HasVariance(std::uint32_t code)
{
    return KindIs(code, [](const PropertyKindInfo& k) { return k.hasVariance; });
}
