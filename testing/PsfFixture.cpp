/*
 * Turns emitter descriptions into the bytes of a chunk file. For each emitter it adds up to six
 * chunks that share the emitter's id, writing records and keys field by field so that struct
 * padding cannot reach the file.
 */
#include "testing/PsfFixture.h"

#include "testing/ChunkFileFixture.h"

#include <algorithm>

namespace {

void Append(std::string& bytes, const void* data, std::size_t size)
{
    bytes.append(static_cast<const char*>(data), size);
}

// A record takes 8 bytes: the code (4), the first key (1), the key count (1) and two zero bytes.
std::string RecordBytes(const std::vector<PropertyRecord>& records)
{
    std::string bytes;
    for (const PropertyRecord& r : records) {
        Append(bytes, &r.code, 4);
        Append(bytes, &r.firstKey, 1);
        Append(bytes, &r.keyCount, 1);
        bytes.append(2, '\0');
    }
    return bytes;
}

// A key takes 12 bytes: time, value and variance, 4 each.
std::string KeyBytes(const std::vector<PropertyKey>& keys)
{
    std::string bytes;
    for (const PropertyKey& k : keys) {
        Append(bytes, &k.time, 4);
        Append(bytes, &k.value, 4);
        Append(bytes, &k.variance, 4);
    }
    return bytes;
}

} // namespace

EmitterParams DefaultPsfParams()
{
    EmitterParams params;
    params.frequency = 2.0f;
    params.forward = {0, 1, 0};
    params.right = {1, 0, 0};
    params.up = {0, 0, 1};
    params.particleLife = 4.0f;
    params.sourceBlend = 5;
    params.destinationBlend = 6;
    return params;
}

std::string MakePsfFileBytes(const std::vector<PsfEmitterFixture>& emitters)
{
    std::vector<FixtureChunk> chunks;
    for (const PsfEmitterFixture& e : emitters) {
        // The buffer is at least kEmitterParamsSize long, so the parameters are written in full
        // even when a smaller element is wanted. The resize then cuts them to elementSize; a
        // larger element keeps zeros at its end.
        std::string properties(std::max<std::size_t>(e.elementSize, kEmitterParamsSize), '\0');
        WriteEmitterParams(e.params, reinterpret_cast<std::uint8_t*>(properties.data()));
        properties.resize(e.elementSize);
        chunks.push_back({"EmitterProperties", e.id, {properties}});
        if (!e.records.empty())
            chunks.push_back({"ParticleProperties", e.id, {RecordBytes(e.records)}});
        if (!e.keys.empty())
            chunks.push_back({"ParticleValues", e.id, {KeyBytes(e.keys)}});
        // Written even for an empty name, which then is a single NUL.
        chunks.push_back({"EmitterNames", e.id, {e.name + '\0'}});
        if (e.specialText)
            chunks.push_back({"EmitterSpecialText", e.id, {*e.specialText + '\0'}});
        // A block that is set but empty still makes a chunk, unlike empty records and keys.
        if (e.block)
            chunks.push_back({"ParticleStructuredValues", e.id, {*e.block}});
    }
    return MakeChunkFileBytes(chunks);
}
