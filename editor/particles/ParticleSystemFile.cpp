#include "editor/particles/ParticleSystemFile.h"

#include "editor/app/SceneRecords.h"
#include "editor/particles/EmitterRecord.h"
#include "effects/particles/ParticleBytes.h"
#include "foundation/ChunkFile.h"

#include <algorithm>

namespace {

// The keys with each run in time order: the engine searches runs by
// ascending time, and a typed time does not re-sort the record's run.
std::vector<PropertyKey> KeysInTimeOrder(const EmitterRecord& emitter)
{
    std::vector<PropertyKey> keys = emitter.keys;
    for (const PropertyRecord& r : emitter.properties) {
        const std::size_t end = std::size_t{r.firstKey} + r.keyCount;
        if (end > keys.size())
            continue;
        std::stable_sort(keys.begin() + r.firstKey, keys.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const PropertyKey& a, const PropertyKey& b) { return a.time < b.time; });
    }
    return keys;
}

std::vector<std::uint8_t> RecordBytes(const std::vector<PropertyRecord>& records)
{
    std::vector<std::uint8_t> bytes(records.size() * 8);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint8_t* b = bytes.data() + i * 8;
        StoreField(b, 0, records[i].code);
        b[4] = records[i].firstKey;
        b[5] = records[i].keyCount;
        b[6] = records[i].reserved;
        b[7] = records[i].editorFlags;
    }
    return bytes;
}

std::vector<std::uint8_t> KeyBytes(const std::vector<PropertyKey>& keys)
{
    std::vector<std::uint8_t> bytes(keys.size() * 12);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::uint8_t* b = bytes.data() + i * 12;
        StoreField(b, 0, keys[i].time);
        StoreField(b, 4, keys[i].value);
        StoreField(b, 8, keys[i].variance);
    }
    return bytes;
}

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
        const std::vector<std::uint8_t> records = RecordBytes(emitter.properties);
        AddChunk(file, "ParticleProperties", id, records.data(), records.size());
    }
    if (!emitter.keys.empty()) {
        const std::vector<std::uint8_t> keys = KeyBytes(KeysInTimeOrder(emitter));
        AddChunk(file, "ParticleValues", id, keys.data(), keys.size());
    }
    AddTextChunk(file, "EmitterNames", id, emitter.name);
    AddTextChunk(file, "EmitterSpecialText", id, emitter.specialText);
    if (!emitter.stringPool.empty())
        AddChunk(file, "ParticleStructuredValues", id, emitter.stringPool.data(), emitter.stringPool.size());
}

} // namespace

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
        StopEmitterRecord(*emitter);
        delete emitter;
        emitter = nullptr;
    }
    row.emitterCount = 0;
}
