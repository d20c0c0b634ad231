#pragma once
#include "effects/particles/EmitterParams.h"
#include "effects/particles/ParticleProperties.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One emitter of a .psf fixture, stored under its chunk id.
struct PsfEmitterFixture {
    std::int32_t id = 0;
    EmitterParams params;
    std::uint32_t elementSize = 308; // the editor writes 280; 308 has the record's seven words (zero)
    std::vector<PropertyRecord> records;
    std::vector<PropertyKey> keys;
    std::optional<std::string> block; // "ParticleStructuredValues", bytes as given
    std::optional<std::string> specialText; // written with its NUL
    std::string name = "Emitter";
};

// Parameters with the editor's defaults: frequency 2, life 4, the three axes, blends 5 and 6.
EmitterParams DefaultPsfParams();

// The emitter's chunks in the editor's order: "EmitterProperties",
// "ParticleProperties", "ParticleValues", "EmitterNames", "EmitterSpecialText",
// "ParticleStructuredValues"; absent parts are left out.
std::string MakePsfFileBytes(const std::vector<PsfEmitterFixture>& emitters);
