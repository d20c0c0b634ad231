// The .psf reader: every emitter record checked as it is read.
#include "effects/particles/ParticleFile.h"

#include "effects/particles/EmitterTable.h"
#include "foundation/ChunkFile.h"
#include "foundation/LogChannels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <strings.h>

namespace {

// A frame per texture-table slot at most.
constexpr std::int32_t kMaxFrames = 2048;

// Element 0 of the chunk of that name and id; empty when the chunk is absent.
std::vector<std::uint8_t> ReadChunkBytes(ChunkFile& file, const char* name, std::int32_t id, bool* present = nullptr)
{
    // `present` reports a chunk with at least one element, even when its bytes come back empty, so
    // a caller can tell an empty chunk from an absent one.
    std::vector<std::uint8_t> bytes;
    const bool found = file.FindChunk(name, id, kIterateNone) && file.GetElementCount() > 0;
    if (present)
        *present = found;
    if (!found)
        return bytes;
    bytes.resize(file.GetElementSize(0));
    // A failed read leaves an empty vector, so no half-filled buffer reaches the parsers.
    if (!bytes.empty() && !file.ReadElement(0, bytes.data(), bytes.size()))
        bytes.clear();
    return bytes;
}

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// Overwrites the last byte whatever it holds: a name that fills the whole field loses its final
// character but can be read as a C string.
void EndField(char* field, std::size_t size) { field[size - 1] = '\0'; }

void CheckParams(EmitterParams& p)
{
    for (float* f : {&p.pulseWaitOrCycleStep, &p.emitterLife, &p.wait, &p.frequency, &p.width, &p.height,
                     &p.spreadX, &p.spreadY, &p.rotationStep, &p.rotationStepVariance, &p.frameLength,
                     &p.particleLife, &p.particleLifeVariance, &p.pulseWaitVariance})
        *f = Finite(*f);
    for (Vector3* v : {&p.forward, &p.right, &p.up, &p.position})
        *v = {Finite(v->x), Finite(v->y), Finite(v->z)};
    // A count of -5 becomes 0 and one of 5000 becomes 2048.
    p.frameCount = std::clamp(p.frameCount, 0, kMaxFrames);
    EndField(p.textureName, sizeof p.textureName);
    EndField(p.textureDirectory, sizeof p.textureDirectory);
    EndField(p.killSystemName, sizeof p.killSystemName);
}

std::vector<PropertyRecord> ReadRecords(const std::vector<std::uint8_t>& bytes)
{
    // Whole records only: the division drops leftover bytes at the end. The struct's size is also
    // the stride through the file, so changing PropertyRecord changes how files are read.
    std::vector<PropertyRecord> records(bytes.size() / sizeof(PropertyRecord));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::uint8_t* b = bytes.data() + i * sizeof(PropertyRecord);
        std::memcpy(&records[i].code, b, 4);
        // First key and key count are one byte each, so a record can't start beyond key 255 or
        // span more than 255 keys.
        records[i].firstKey = b[4];
        records[i].keyCount = b[5];
    }
    return records;
}

std::vector<PropertyKey> ReadKeys(const std::vector<std::uint8_t>& bytes)
{
    // As with the records, a partial key at the end is dropped and the struct's size is the
    // stride.
    std::vector<PropertyKey> keys(bytes.size() / sizeof(PropertyKey));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::uint8_t* b = bytes.data() + i * sizeof(PropertyKey);
        std::memcpy(&keys[i].time, b, 4);
        std::memcpy(&keys[i].value, b + 4, 4);
        std::memcpy(&keys[i].variance, b + 8, 4);
    }
    return keys;
}

std::uint32_t FiniteWord(std::uint32_t word) { return FloatKeyWord(Finite(KeyFloat(word))); }

// Drops records outside the keys; float values that are not finite become 0;
// name offsets outside the block become 0, the editor's "no name".
void CheckRecordsAndKeys(EmitterProperties& e)
{
    // This must come first: the loop below indexes `keys` by each remaining record's range without
    // another check.
    std::erase_if(e.records, [&](const PropertyRecord& r) { return !PropertyRecordFits(r, e.keys.size()); });
    for (PropertyKey& key : e.keys)
        key.time = Finite(key.time);
    for (const PropertyRecord& r : e.records) {
        // The record's code decides how its keys are read, since a key's value is only a 32-bit
        // word. Words of kinds other than float and name stay as they are.
        const PropertyValueKind kind = GetParticlePropertyInfo(r.code).valueKind;
        for (int k = r.firstKey; k < r.firstKey + r.keyCount; ++k) {
            PropertyKey& key = e.keys[static_cast<std::size_t>(k)];
            if (kind == PropertyValueKind::Float) {
                key.value = FiniteWord(key.value);
                key.variance = FiniteWord(key.variance);
            } else if (kind == PropertyValueKind::Name && key.value >= e.block.size()) {
                // In a 40-byte block offset 39 is kept and 40 becomes 0; with an empty block every
                // name offset becomes 0.
                key.value = 0;
            }
        }
    }
}

std::unique_ptr<EmitterProperties> ReadEmitter(ChunkFile& file, std::int32_t id, bool withText)
{
    auto e = std::make_unique<EmitterProperties>();
    // Zeroed so that an absent chunk still yields defined parameters.
    std::uint8_t properties[kEmitterPropertiesSize] = {};
    if (file.FindChunk("EmitterProperties", id, kIterateNone) && file.GetElementCount() > 0)
        file.ReadElement(0, properties, sizeof properties);
    e->params = ReadEmitterParams(properties);
    CheckParams(e->params);
    e->records = ReadRecords(ReadChunkBytes(file, "ParticleProperties", id));
    e->keys = ReadKeys(ReadChunkBytes(file, "ParticleValues", id));
    bool hasBlock = false;
    e->block = ReadChunkBytes(file, "ParticleStructuredValues", id, &hasBlock);
    // Ends the last name, so that a string starting at any offset inside the block stops within
    // it. An absent chunk gets no terminator and its block stays empty, which
    // CreateEmitterFromRecord passes on as null.
    if (hasBlock && (e->block.empty() || e->block.back() != '\0'))
        e->block.push_back('\0');
    if (withText) {
        bool hasText = false;
        std::vector<std::uint8_t> text = ReadChunkBytes(file, "EmitterSpecialText", id, &hasText);
        // The text stops at the first zero byte, or takes all the bytes when there is none.
        if (hasText)
            e->specialText = std::string(text.begin(), std::find(text.begin(), text.end(), '\0'));
    }
    // Runs last because it needs the records, the keys and the block's final size, including an
    // added terminator.
    CheckRecordsAndKeys(*e);
    return e;
}

// The ids of the "EmitterProperties" chunks, ascending.
std::vector<std::int32_t> EmitterIds(ChunkFile& file)
{
    std::set<std::int32_t> ids;
    // The id of -1 goes with iteration by name, which visits the chunks whatever their ids.
    for (bool found = file.FindChunk("EmitterProperties", -1, kIterateSameName); found; found = file.FindNextChunk())
        ids.insert(file.GetChunkId());
    // The set both sorts and removes repeats: ids 3, 1, 3 come out as 1, 3, so each emitter is
    // read once.
    return {ids.begin(), ids.end()};
}

ParticleFileEntry* AddEntry(const char* path, bool loaded)
{
    auto entry = std::make_unique<ParticleFileEntry>();
    entry->hash = SumCharsHash(path);
    entry->name = path;
    entry->loaded = loaded;
    // Taken before the move empties `entry`. The pointer stays good as the cache grows, since only
    // the owning pointers are moved, not the entries.
    ParticleFileEntry* added = entry.get();
    GetParticleFileCache().Add(std::move(entry));
    return added;
}

} // namespace

std::int32_t SumCharsHash(const char* name)
{
    // The order of characters doesn't count: "ab" and "ba" both give 97 + 98 = 195. Bytes above
    // 127 count as negative, so 0xE9 adds -23.
    std::int32_t sum = 0;
    for (const char* c = name; *c; ++c)
        sum += static_cast<signed char>(*c);
    return sum;
}

int ParticleFileCache::Add(std::unique_ptr<ParticleFileEntry> entry)
{
    // Makes room for 32 more entries at a time.
    if (entries_.size() == entries_.capacity())
        entries_.reserve(entries_.size() + 32);
    entries_.push_back(std::move(entry));
    return Count() - 1;
}

int ParticleFileCache::IndexOf(const ParticleFileEntry* entry) const
{
    for (int i = 0; i < Count(); ++i)
        if (At(i) == entry)
            return i;
    return -1;
}

ParticleFileCache& GetParticleFileCache()
{
    static ParticleFileCache cache;
    return cache;
}

ParticleFileEntry* FindCachedParticleFile(const char* path)
{
    const std::int32_t hash = SumCharsHash(path);
    const ParticleFileCache& cache = GetParticleFileCache();
    for (int i = 0; i < cache.Count(); ++i) {
        ParticleFileEntry* entry = cache.At(i);
        // The hash is a cheap first test; the names must still be compared because different paths
        // can share a sum.
        if (entry->hash == hash && strcasecmp(entry->name.c_str(), path) == 0)
            return entry;
    }
    return nullptr;
}

ParticleFileEntry* LoadParticleFile(const char* path)
{
    // Failures are cached too, so a missing or invalid file is opened and logged once, and later
    // calls return null straight away.
    if (ParticleFileEntry* cached = FindCachedParticleFile(path))
        return cached->loaded ? cached : nullptr;
    ChunkFile file(path, kChunkFileRead);
    if (file.GetMode() != kChunkFileRead) {
        AddEntry(path, false);
        LogMissingFile("Missing particle system file -> %s\n", path);
        return nullptr;
    }
    const std::vector<std::int32_t> ids = EmitterIds(file);
    // A file that opens but holds no emitter chunk counts as invalid and is remembered as a
    // failure.
    if (ids.empty()) {
        AddEntry(path, false);
        LogMissingFile("Invalid particle system file -> %s\n", path);
        return nullptr;
    }
    ParticleFileEntry* entry = AddEntry(path, true);
    for (std::int32_t id : ids) {
        // Emitters are stored in ascending id order. Textures are resolved on the stored copy,
        // after the push, so the cached parameters carry the result.
        entry->records.push_back(ReadEmitter(file, id, true));
        ResolveEmitterTextures(entry->records.back()->params, nullptr);
    }
    return entry;
}

std::unique_ptr<EmitterProperties> LoadSingleEmitterFile(const char* path)
{
    // Bypasses the cache: each call reads the file again and the caller owns the result. Nothing
    // is logged on failure, the special text is not read and textures are not resolved here.
    ChunkFile file(path, kChunkFileRead);
    if (file.GetMode() != kChunkFileRead)
        return nullptr;
    return ReadEmitter(file, -1, false);
}

std::int32_t CreateEmitterFromRecord(float time, const EmitterProperties& record)
{
    // Checked because reading may have dropped every record; without records or keys no emitter is
    // made and -1 is returned.
    if (record.records.empty() || record.keys.empty())
        return -1;
    return CreateEmitter(time, record.params, record.records.data(), static_cast<std::uint32_t>(record.records.size()),
                         record.keys.data(), static_cast<std::uint32_t>(record.keys.size()),
                         record.block.empty() ? nullptr : record.block.data(),
                         static_cast<std::uint32_t>(record.block.size()), nullptr);
}
