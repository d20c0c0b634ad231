#pragma once
#include "effects/particles/EmitterParams.h"
#include "effects/particles/ParticleProperties.h"

#include <cstdint>

class ChunkFile;

// The running particle engine as chunks of id -1 in a chunk file open for
// writing: 1, or 0 when a chunk could not be written.
int SaveParticleWorld(ChunkFile& file);
// Rebuilds the engine from such chunks; what does not fit is skipped.
void LoadParticleWorld(ChunkFile& file);

// An emitter of a snapshot's 136-byte record, under the record's id; -1 when
// the id is taken or the arrays are null.
std::int32_t RestoreEmitter(const std::uint8_t* record, const EmitterParams& params, const PropertyRecord* records,
                            std::uint32_t recordCount, const PropertyKey* keys, std::uint32_t keyCount,
                            const std::uint8_t* block, std::uint32_t blockSize, const char* specialText);
