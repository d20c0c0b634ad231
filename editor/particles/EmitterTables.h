#pragma once
#include <array>
#include <cstdint>
#include <span>

// The texts and control ids of the emitter flags.
struct EmitterFlagInfo {
    std::uint32_t bit;
    const char* text;
    int controlId;
};
std::span<const EmitterFlagInfo> EmitterFlagTable();

// The names shown for the block's enumerated fields; the list position is
// the value, except for blends, whose value is position + 1.
std::span<const char* const> EmitterTypeNames();
std::span<const char* const> GeneratorNames();
std::span<const char* const> DrawMethodNames();
std::span<const char* const> BlendNames();

// What the key values of a property kind hold.
enum class PropertyValueClass : std::uint8_t { Number, Colour, State, String };

// The folder a string kind's file picker starts in.
enum class PickerFolder : std::uint8_t { None, Sounds, Particles, GameModels };

struct PropertyKindInfo {
    const char* name;
    PropertyValueClass valueClass;
    bool constant;    // one key, no time shown
    bool hasVariance;
    PickerFolder pickerFolder;
    const char* pickerFilter;    // null for none
    const char* pickerExtension; // null for none
};

// The row of a code, null for codes above 43.
const PropertyKindInfo* FindPropertyKind(std::uint32_t code);

bool IsColourKind(std::uint32_t code);
bool IsStateKind(std::uint32_t code);
bool IsStringKind(std::uint32_t code);
bool IsConstantKind(std::uint32_t code);
bool HasVariance(std::uint32_t code);
