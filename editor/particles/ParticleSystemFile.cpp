#include "editor/particles/ParticleSystemFile.h"

#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/particles/PropertyBytes.h"
#include "foundation/ChunkFile.h"

#include <algorithm>

namespace {

void AddChunk(ChunkFile& file, const char* name, std::int32_t id, const void* data, std::size_t size)
{
    file.BeginChunk(name, id);
    file.AddElement(data, static_cast<std::uint32_t>(size));
    file.EndChunk();
}

void AddTextChunk(ChunkFile& file, const char* name, std::int32_t id, const std::string& text)
{
    if (!text.empty())
        AddChunk(file, name, id, text.c_str(), text.size() + 1);
}

void AddEmitterChunks(ChunkFile& file, std::int32_t id, const EmitterRecord& emitter)
{
    std::uint8_t block[kEmitterParamsSize];
    WriteEmitterParams(emitter.params, block);
    AddChunk(file, "EmitterProperties", id, block, sizeof block);
    if (!emitter.properties.empty()) {
        const std::vector<std::uint8_t> records = PropertyRecordBytes(emitter.properties);
        AddChunk(file, "ParticleProperties", id, records.data(), records.size());
    }
    if (!emitter.keys.empty()) {
        const std::vector<std::uint8_t> keys = PropertyKeyBytes(KeysInTimeOrder(emitter));
        AddChunk(file, "ParticleValues", id, keys.data(), keys.size());
    }
    AddTextChunk(file, "EmitterNames", id, emitter.name);
    AddTextChunk(file, "EmitterSpecialText", id, emitter.specialText);
    if (!emitter.stringPool.empty())
        AddChunk(file, "ParticleStructuredValues", id, emitter.stringPool.data(), emitter.stringPool.size());
}

void AppendBytes(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size)
{
    const auto count = static_cast<std::uint32_t>(size);
    const auto* countBytes = reinterpret_cast<const std::uint8_t*>(&count);
    bytes.insert(bytes.end(), countBytes, countBytes + sizeof count);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

} // namespace

std::vector<std::uint8_t> ParticleSystemBytes(const ParticleAttachment& row)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < row.emitterCount; ++i) {
        const EmitterRecord& emitter = *row.emitters[static_cast<std::size_t>(i)];
        std::uint8_t block[kEmitterParamsSize];
        WriteEmitterParams(emitter.params, block);
        AppendBytes(bytes, block, sizeof block);
        const std::vector<std::uint8_t> records = PropertyRecordBytes(emitter.properties);
        AppendBytes(bytes, records.data(), records.size());
        const std::vector<std::uint8_t> keys = PropertyKeyBytes(KeysInTimeOrder(emitter));
        AppendBytes(bytes, keys.data(), keys.size());
        AppendBytes(bytes, emitter.name.data(), emitter.name.size());
        AppendBytes(bytes, emitter.specialText.data(), emitter.specialText.size());
        AppendBytes(bytes, emitter.stringPool.data(), emitter.stringPool.size());
    }
    return bytes;
}

bool WriteParticleSystemFile(const std::string& path, const ParticleAttachment& row)
{
    ChunkFile file(path.c_str(), kChunkFileWrite);
    if (file.GetMode() != kChunkFileWrite)
        return false;
    for (int i = 0; i < row.emitterCount; ++i)
        AddEmitterChunks(file, i, *row.emitters[static_cast<std::size_t>(i)]);
    return file.WriteDirectory();
}

void DeleteAttachmentEmitters(ParticleAttachment& row)
{
    for (int i = 0; i < row.emitterCount; ++i) {
        EmitterRecord*& emitter = row.emitters[static_cast<std::size_t>(i)];
        DeleteEmitterRecord(emitter);
        emitter = nullptr;
    }
    row.emitterCount = 0;
}
