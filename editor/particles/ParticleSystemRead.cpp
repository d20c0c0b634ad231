/*
 * Turns a particle system chunk file into editor records, one for each distinct id found on an
 * "EmitterProperties" chunk. The ids are gathered first; the chunks that share an id are then read
 * one after another into a single record. Properties, keys and string pool go through
 * CheckEmitterCurves last, once all three are present, since records index keys and string keys
 * index the pool. A chunk that can't be read yields empty bytes, so its part of the record stays
 * empty or at its defaults while the rest loads.
 */
#include "editor/app/SceneRecords.h"
#include "editor/particles/CurveCheck.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/ParticleSystemFile.h"
#include "editor/particles/PropertyBytes.h"
#include "effects/particles/PEmitter.h"
#include "foundation/ChunkFile.h"
#include "foundation/FileStream.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Element 0 of the chunk; empty when the chunk is missing or unreadable.
std::vector<std::uint8_t> ReadElementBytes(ChunkFile& file, const char* name, std::int32_t id)
{
    std::vector<std::uint8_t> bytes;
    if (!file.FindChunk(name, id, kIterateNone) || file.GetElementCount() < 1)
        return bytes;
    bytes.resize(file.GetElementSize(0));
    // A failed read leaves no half-filled buffer behind: callers get the same empty result as for
    // a missing chunk.
    if (!bytes.empty() && !file.ReadElement(0, bytes.data(), bytes.size()))
        bytes.clear();
    return bytes;
}

// The text up to the first NUL inside the element.
std::string ReadElementText(ChunkFile& file, const char* name, std::int32_t id)
{
    const std::vector<std::uint8_t> bytes = ReadElementBytes(file, name, id);
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), end);
}

// At most 280 bytes over the default block; a shorter element keeps the
// defaults of the fields it lacks.
EmitterParams ReadParams(ChunkFile& file, std::int32_t id)
{
    std::uint8_t block[kEmitterParamsSize];
    WriteEmitterParams(DefaultEmitterParams(), block);
    const std::vector<std::uint8_t> bytes = ReadElementBytes(file, "EmitterProperties", id);
    // A 200-byte element replaces bytes 0 to 199 and leaves bytes 200 to 279 at their defaults;
    // the minimum keeps a longer element from running past the block.
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), std::min(bytes.size(), sizeof block));
    return ReadEmitterParams(block);
}

// Axes from the direction for blocks without them; a zero direction keeps
// the default axes.
void DeriveMissingAxes(EmitterParams& params)
{
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    if (!Vec3Equal(params.right, zero))
        return;
    Vector3 across;
    if (!PerpendicularVector(across, params.forward)) {
        const EmitterParams defaults = DefaultEmitterParams();
        params.right = defaults.right;
        params.up = defaults.up;
        return;
    }
    Vector3Normalize(params.right, across);
    // Uses params.right, so it must come after the line that sets it; normalizing makes the length
    // of the direction irrelevant.
    Vector3Normalize(params.up, Vec3Cross(params.forward, params.right));
}

std::vector<PropertyRecord> ReadRecords(ChunkFile& file, std::int32_t id)
{
    const std::vector<std::uint8_t> bytes = ReadElementBytes(file, "ParticleProperties", id);
    return ReadPropertyRecords(bytes.data(), bytes.size());
}

std::vector<PropertyKey> ReadKeys(ChunkFile& file, std::int32_t id)
{
    const std::vector<std::uint8_t> bytes = ReadElementBytes(file, "ParticleValues", id);
    return ReadPropertyKeys(bytes.data(), bytes.size());
}

std::vector<std::int32_t> EmitterIds(ChunkFile& file)
{
    // The set drops repeated ids and sorts the rest, which gives the emitters their ascending
    // order.
    std::set<std::int32_t> ids;
    for (bool found = file.FindChunk("EmitterProperties", -1, kIterateSameName); found; found = file.FindNextChunk())
        ids.insert(file.GetChunkId());
    return {ids.begin(), ids.end()};
}

} // namespace

ParticleSystemRead ReadParticleSystemFile(const std::string& path)
{
    ParticleSystemRead read;
    ChunkFile file(path.c_str(), kChunkFileRead);
    if (file.GetMode() != kChunkFileRead) {
        // Tells a missing file from one that exists but did not open as a chunk file.
        read.damaged = FileExists(path.c_str());
        return read;
    }
    const std::vector<std::int32_t> ids = EmitterIds(file);
    read.hasEmitters = !ids.empty();
    // Taken before the cap, so a file with 40 ids reports 40 here while `emitters` ends with the
    // 32 lowest.
    read.emittersInFile = static_cast<int>(ids.size());
    for (std::size_t i = 0; i < ids.size() && i < static_cast<std::size_t>(kMaxAttachmentEmitters); ++i) {
        const std::int32_t id = ids[i];
        auto emitter = std::make_unique<EmitterRecord>();
        emitter->params = ReadParams(file, id);
        DeriveMissingAxes(emitter->params);
        emitter->properties = ReadRecords(file, id);
        emitter->keys = ReadKeys(file, id);
        emitter->name = ReadElementText(file, "EmitterNames", id);
        emitter->specialText = ReadElementText(file, "EmitterSpecialText", id);
        emitter->stringPool = ReadElementBytes(file, "ParticleStructuredValues", id);
        if (CheckEmitterCurves(emitter->properties, emitter->keys, emitter->stringPool))
            read.curvesRepaired = true;
        read.emitters.push_back(std::move(emitter));
    }
    return read;
}
