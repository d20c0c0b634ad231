#pragma once
#include "effects/particles/EmitterParams.h"
#include "effects/particles/ParticleProperties.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The editor's parameter block of a new emitter: all bytes 0, then frequency
// 2, the axes (0 1 0), (1 0 0), (0 0 1), particle life 4, blends 5 and 6.
EmitterParams DefaultEmitterParams();

// One emitter of a particle attachment point. Records are sorted by code,
// each record's keys are one run of `keys`, and the runs cover `keys`
// without gaps or overlaps.
struct EmitterRecord {
    std::string name;
    std::string specialText;
    std::int32_t emitterId = -1; // the running engine emitter, -1 for none
    EmitterParams params = DefaultEmitterParams();
    std::vector<PropertyRecord> properties;
    std::vector<PropertyKey> keys;
    std::vector<std::uint8_t> stringPool; // NUL-terminated texts; byte 0 is reserved
};

// The record of that code, or null.
PropertyRecord* FindProperty(EmitterRecord& emitter, std::uint32_t code);
const PropertyRecord* FindProperty(const EmitterRecord& emitter, std::uint32_t code);

// Appends the text to the pool (a reserved byte first when the pool is
// empty) and gives its offset.
std::uint32_t AddPoolString(std::vector<std::uint8_t>& pool, const std::string& text);
// The text at an offset; empty for 0, an offset outside the pool or a text
// that is not terminated inside it.
std::string PoolString(const std::vector<std::uint8_t>& pool, std::uint32_t offset);
// True when the offset starts a NUL-terminated text inside the pool.
bool IsPoolOffsetValid(const std::vector<std::uint8_t>& pool, std::uint32_t offset);

// The channels of a colour key word 0x00RRGGBB.
struct ColourChannels {
    int red, green, blue;
};
inline ColourChannels SplitKeyColour(std::uint32_t word)
{
    return {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
}

// The text of a fixed-size field of the block, at most its size.
template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// The keys with each record's run in time order (stable), as the engine
// needs them; a typed time does not re-sort the record's own run.
std::vector<PropertyKey> KeysInTimeOrder(const EmitterRecord& emitter);

// Stops the record's engine emitter when it still runs and forgets its id.
void StopEmitterRecord(EmitterRecord& emitter);
// Starts an engine emitter from the record at that time (block, records,
// keys in time order, pool) with its special text; the id, -1 when the
// record has no curves, goes to `emitterId`.
void StartEmitterRecord(EmitterRecord& emitter, float time);

// Stops the record's engine emitter, tells the observer and deletes it.
void DeleteEmitterRecord(EmitterRecord* emitter);
// Called with every record about to be deleted; one observer (null for none).
using EmitterDeletionObserver = void (*)(const EmitterRecord*);
void SetEmitterDeletionObserver(EmitterDeletionObserver observer);
