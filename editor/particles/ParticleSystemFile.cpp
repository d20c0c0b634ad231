/*
 * Serialises a system's emitters as named chunks, either into a file or into one byte vector, and
 * deletes a system's emitters. Both outputs are fed by the same chunk walk, so a change to the
 * chunk order or contents reaches both. Each emitter begins with its parameter block, the one
 * chunk that is present for every emitter.
 */
#include "editor/particles/ParticleSystemFile.h"

#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/PropertyBytes.h"
#include "foundation/ChunkFile.h"

#include <algorithm>
#include <cstring>

namespace {

void AddChunk(ChunkFile& file, const char* name, std::int32_t id, const void* data, std::size_t size)
{
    file.BeginChunk(name, id);
    file.AddElement(data, static_cast<std::uint32_t>(size));
    file.EndChunk();
}

// An emitter's chunks in file order, each by its name and contents; empty
// lists and texts have no chunk. Texts end with their NUL.
template <typename Piece>
void ForEachEmitterChunk(const EmitterRecord& emitter, Piece piece)
{
    // The block and the vectors below are local, so a piece must use or copy its data before it
    // returns.
    std::uint8_t block[kEmitterParamsSize];
    WriteEmitterParams(emitter.params, block);
    piece("EmitterProperties", block, sizeof block);
    if (!emitter.properties.empty()) {
        const std::vector<std::uint8_t> records = PropertyRecordBytes(emitter.properties);
        piece("ParticleProperties", records.data(), records.size());
    }
    if (!emitter.keys.empty()) {
        // Keys are written in time order rather than in the order the emitter holds them, in both
        // outputs.
        const std::vector<std::uint8_t> keys = PropertyKeyBytes(KeysInTimeOrder(emitter));
        piece("ParticleValues", keys.data(), keys.size());
    }
    if (!emitter.name.empty())
        piece("EmitterNames", emitter.name.c_str(), emitter.name.size() + 1);
    if (!emitter.specialText.empty())
        piece("EmitterSpecialText", emitter.specialText.c_str(), emitter.specialText.size() + 1);
    if (!emitter.stringPool.empty())
        piece("ParticleStructuredValues", emitter.stringPool.data(), emitter.stringPool.size());
}

// The 4-byte count in front keeps neighbouring pieces apart: without it, "ab" then "c" would give
// the same bytes as "a" then "bc".
void AppendBytes(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size)
{
    const auto count = static_cast<std::uint32_t>(size);
    const auto* countBytes = reinterpret_cast<const std::uint8_t*>(&count);
    bytes.insert(bytes.end(), countBytes, countBytes + sizeof count);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

} // namespace

// No emitter index goes into the bytes, unlike the file, where it is the chunk id. A row without
// emitters gives an empty vector.
std::vector<std::uint8_t> ParticleSystemBytes(const ParticleAttachment& row)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < row.emitterCount; ++i)
        ForEachEmitterChunk(*row.emitters[static_cast<std::size_t>(i)],
                            [&](const char* name, const void* data, std::size_t size) {
                                // The name goes in without its NUL; "ParticleValues" is the count
                                // 14 and then 14 characters.
                                AppendBytes(bytes, name, std::strlen(name));
                                AppendBytes(bytes, data, size);
                            });
    return bytes;
}

bool WriteParticleSystemFile(const std::string& path, const ParticleAttachment& row, std::string* failure)
{
    ChunkFile file(path.c_str(), kChunkFileWrite);
    // The mode tells whether the file was opened for writing; if not, no chunk is attempted and
    // the failure is reported below.
    if (file.GetMode() == kChunkFileWrite) {
        for (int i = 0; i < row.emitterCount; ++i)
            ForEachEmitterChunk(*row.emitters[static_cast<std::size_t>(i)],
                                [&](const char* name, const void* data, std::size_t size) {
                                    AddChunk(file, name, i, data, size);
                                });
        // The directory goes last, once all chunks are in place, and its result decides success.
        if (file.WriteDirectory())
            return true;
    }
    // The caller may pass null when it does not need the reason.
    if (failure)
        *failure = file.GetWriteFailure();
    return false;
}

void DeleteAttachmentEmitters(ParticleAttachment& row)
{
    for (int i = 0; i < row.emitterCount; ++i) {
        // A reference to the slot, so that the table's own pointer is cleared and not a copy.
        EmitterRecord*& emitter = row.emitters[static_cast<std::size_t>(i)];
        DeleteEmitterRecord(emitter);
        emitter = nullptr;
    }
    // Reset only after the loop, which is bounded by this count. The row itself stays in the
    // table.
    row.emitterCount = 0;
}
