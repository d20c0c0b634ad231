// Saving and loading the particle engine's running state.
#include "effects/particles/ParticleWorldSnapshot.h"

#include "effects/particles/EmitterTable.h"
#include "effects/particles/ParticleBytes.h"
#include "effects/particles/ParticleListState.h"
#include "effects/particles/ParticleStates.h"
#include "effects/particles/ParticleSystems.h"
#include "foundation/ChunkFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the systems in the order in which they are saved, and in which LinkSystemData searches
// them.
std::vector<PSystem*> SystemsInMapOrder()
{
    std::vector<PSystem*> systems;
    PSystem* system = nullptr;
    std::int32_t id = 0;
    for (bool more = GetPSystemMap().First(&system, &id); more; more = GetPSystemMap().Next(&system, &id))
        systems.push_back(system);
    return systems;
}

// Packs each record into 8 bytes: the code at 0, the first key at 4, the key count at 5 and two
// zero bytes. Record 2 thus has its code at 16 and its key count at 21. The fixed offsets need a
// PropertyRecord of exactly 8 bytes.
Bytes RecordArrayBytes(const std::vector<PropertyRecord>& records)
{
    Bytes bytes(records.size() * sizeof(PropertyRecord), 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        StoreField(bytes.data(), i * 8, records[i].code);
        bytes[i * 8 + 4] = records[i].firstKey;
        bytes[i * 8 + 5] = records[i].keyCount;
    }
    return bytes;
}

// The reverse of RecordArrayBytes. Left-over bytes would be dropped, so LoadEmitters first checks
// that the size is a whole number of records.
std::vector<PropertyRecord> RecordArray(const Bytes& bytes)
{
    std::vector<PropertyRecord> records(bytes.size() / sizeof(PropertyRecord));
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = {LoadField<std::uint32_t>(bytes.data(), i * 8), bytes[i * 8 + 4], bytes[i * 8 + 5], 0};
    return records;
}

// Packs each key into 12 bytes: time, value, variance. Used for the keys of emitters and of
// particles alike.
Bytes KeyArrayBytes(std::span<const PropertyKey> keys)
{
    Bytes bytes(keys.size() * sizeof(PropertyKey), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        StoreField(bytes.data(), i * 12, keys[i].time);
        StoreField(bytes.data(), i * 12 + 4, keys[i].value);
        StoreField(bytes.data(), i * 12 + 8, keys[i].variance);
    }
    return bytes;
}

// The reverse of KeyArrayBytes, with the same need for a whole number of keys.
std::vector<PropertyKey> KeyArray(const Bytes& bytes)
{
    std::vector<PropertyKey> keys(bytes.size() / sizeof(PropertyKey));
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {LoadField<float>(bytes.data(), i * 12), LoadField<std::uint32_t>(bytes.data(), i * 12 + 4),
                   LoadField<std::uint32_t>(bytes.data(), i * 12 + 8)};
    return keys;
}

// Writes the chunk; false when it could not be written.
bool WriteChunk(ChunkFile& file, const char* name, const std::vector<Bytes>& elements)
{
    // The loaders find elements by their position, so the order given here is part of the format.
    if (!file.BeginChunk(name, -1))
        return false;
    for (const Bytes& element : elements)
        file.AddElement(element.data(), static_cast<std::uint32_t>(element.size()));
    return file.EndChunk();
}

// A single 32-bit value as an element of its own; WordElement reads it back and takes no other
// size.
Bytes WordBytes(std::uint32_t value)
{
    Bytes bytes(4);
    StoreField(bytes.data(), 0, value);
    return bytes;
}

// Writes the next system id, the number of cached files, then their names in cache order. The
// order matters because each system record names its file by its index in the cache.
bool SaveGeneral(ChunkFile& file)
{
    const ParticleFileCache& cache = GetParticleFileCache();
    std::vector<Bytes> elements = {WordBytes(static_cast<std::uint32_t>(GetNextSystemId())),
                                   WordBytes(static_cast<std::uint32_t>(cache.Count()))};
    for (int i = 0; i < cache.Count(); ++i) {
        const std::string& name = cache.At(i)->name;
        elements.emplace_back(name.begin(), name.end());
        // The name is stored with its closing zero.
        elements.back().push_back(0);
    }
    return WriteChunk(file, "PSystemGeneral", elements);
}

// Two elements: the 72-byte record, which includes the index of the system's file, and the emitter
// ids at 4 bytes each.
bool SaveSystem(ChunkFile& file, const PSystem& system)
{
    Bytes record(kSystemRecordSize);
    system.SaveState(record.data(), GetParticleFileCache().IndexOf(system.entry));
    Bytes ids(system.emitterIds.size() * 4);
    for (std::size_t i = 0; i < system.emitterIds.size(); ++i)
        StoreField(ids.data(), i * 4, system.emitterIds[i]);
    return WriteChunk(file, "PSystem", {record, ids});
}

// Six elements in the order LoadEmitters expects: record, parameters, property records, keys,
// block and special text.
bool SaveEmitter(ChunkFile& file, const PEmitter& e)
{
    Bytes record(kEmitterRecordSize);
    e.SaveState(record.data());
    Bytes params(kEmitterParamsSize);
    WriteEmitterParams(e.params, params.data());
    // Just the used part of the block is stored; its size comes back from the element's size.
    const Bytes block(e.block.begin(), e.block.begin() + e.blockSize);
    Bytes text;
    // The closing zero is stored too, so an empty text takes one byte and no text takes none.
    // LoadEmitters tells the two apart by that.
    if (const char* special = e.GetSpecialText())
        text.assign(special, special + std::strlen(special) + 1);
    return WriteChunk(file, "PEmitter", {record, params, RecordArrayBytes(e.records), KeyArrayBytes(e.keys), block, text});
}

bool SaveParticle(ChunkFile& file, const Particle& p)
{
    Bytes record(kParticleRecordSize), block(kParticleBlockSize);
    p.SaveState(record.data(), block.data());
    return WriteChunk(file, "Particle", {record, block, KeyArrayBytes(p.keys)});
}

// The first `limit` elements of the current chunk, or all of fewer; empty when
// one could not be read. (A chunk of empty elements can claim any count.)
std::vector<Bytes> ReadElements(ChunkFile& file, std::size_t limit)
{
    // A negative count becomes 0 and the limit applies before anything is allocated: a chunk
    // claiming a million elements under a limit of 2 gives 2.
    std::vector<Bytes> elements(std::min(static_cast<std::size_t>(std::max(0, file.GetElementCount())), limit));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        elements[i].resize(file.GetElementSize(static_cast<int>(i)));
        // One failed read gives up the whole chunk, so a caller never takes a half-read one for
        // complete.
        if (!elements[i].empty() && !file.ReadElement(static_cast<int>(i), elements[i].data(), elements[i].size()))
            return {};
    }
    return elements;
}

// Every chunk of that name in file order, as its first `limit` elements.
std::vector<std::vector<Bytes>> ReadChunks(ChunkFile& file, const char* name, std::size_t limit)
{
    // A chunk that could not be read keeps its place as an empty list, which the callers' size
    // checks then skip.
    std::vector<std::vector<Bytes>> chunks;
    for (bool found = file.FindChunk(name, -1, kIterateSameName); found; found = file.FindNextChunk())
        chunks.push_back(ReadElements(file, limit));
    return chunks;
}

// Leaves the value untouched when the element is absent or not 4 bytes long.
bool WordElement(const std::vector<Bytes>& elements, std::size_t i, std::uint32_t* value)
{
    if (i >= elements.size() || elements[i].size() != 4)
        return false;
    *value = LoadField<std::uint32_t>(elements[i].data(), 0);
    return true;
}

// Puts back the id counter and loads the files in their saved order. The cache must be empty
// beforehand, or the indices in the system records would name other files.
void LoadGeneral(ChunkFile& file)
{
    if (!file.FindChunk("PSystemGeneral", -1, kIterateNone))
        return;
    // Reads the two fixed elements first to learn the count, then the chunk again with the names.
    // With a count of 3 the second read takes at most 5 elements, the paths being 2 to 4.
    std::vector<Bytes> e = ReadElements(file, 2);
    std::uint32_t next = 0, count = 0;
    if (WordElement(e, 0, &next))
        SetNextSystemId(static_cast<std::int32_t>(next));
    if (!WordElement(e, 1, &count))
        return;
    e = ReadElements(file, 2 + std::size_t{count});
    for (std::size_t i = 2; i < e.size(); ++i) {
        const std::string path(e[i].begin(), e[i].end());
        LoadParticleFile(path.c_str()); // a failed path keeps its place
    }
}

void LoadSystems(ChunkFile& file)
{
    const ParticleFileCache& cache = GetParticleFileCache();
    for (const std::vector<Bytes>& e : ReadChunks(file, "PSystem", 2)) {
        // With no cached file there would be no entry to fall back on below.
        if (e.size() < 2 || e[0].size() != kSystemRecordSize || e[1].size() % 4 != 0 || cache.Count() == 0)
            continue;
        const std::int32_t index = LoadField<std::int32_t>(e[0].data(), 4);
        // An index outside the cache falls back to the first entry.
        ParticleFileEntry* entry = cache.At(index >= 0 && index < cache.Count() ? index : 0);
        // A file that failed to load keeps its place in the cache for the sake of the indices, but
        // no system can be built from it.
        if (!entry->loaded)
            continue;
        // The file decides how many ids there are, not the snapshot. For a file of 3 emitters,
        // saved ids 10 and 11 become 10, 11 and -1, and surplus ids are dropped.
        std::vector<std::int32_t> ids(static_cast<std::size_t>(entry->EmitterCount()), -1);
        for (std::size_t i = 0; i < ids.size() && i * 4 < e[1].size(); ++i)
            ids[i] = LoadField<std::int32_t>(e[1].data(), i * 4);
        auto* system = new PSystem(entry, std::move(ids));
        // The system's id comes from the record, so the check for a taken id has to follow this.
        // The first system under an id stays.
        system->RestoreState(e[0].data());
        if (FindParticleSystem(system->id)) {
            delete system;
            continue;
        }
        GetPSystemMap().Insert(system->id, system);
    }
}

// Points the emitter at the data block of the first system that lists its id. The systems must be
// loaded by then; an emitter that no system lists is left unlinked.
void LinkSystemData(std::int32_t emitterId)
{
    for (PSystem* system : SystemsInMapOrder())
        if (system->HasEmitter(emitterId)) {
            SetEmitterSystemData(emitterId, &system->data);
            return;
        }
}

void LoadEmitters(ChunkFile& file)
{
    const std::vector<std::vector<Bytes>> general = ReadChunks(file, "PEmitterGeneral", 1);
    std::uint32_t counter = 0;
    // Without a readable counter the present one stays.
    if (!general.empty() && WordElement(general.front(), 0, &counter))
        SetEmitterIdCounter(static_cast<std::int32_t>(counter));
    for (const std::vector<Bytes>& e : ReadChunks(file, "PEmitter", 6)) {
        if (e.size() < 6 || e[0].size() != kEmitterRecordSize || e[1].size() != kEmitterParamsSize ||
            e[2].size() % sizeof(PropertyRecord) != 0 || e[3].size() % sizeof(PropertyKey) != 0)
            continue;
        const std::vector<PropertyRecord> records = RecordArray(e[2]);
        const std::vector<PropertyKey> keys = KeyArray(e[3]);
        // An empty vector may give a null pointer, which RestoreEmitter refuses. These stand in
        // for empty arrays, with a count of 0.
        const PropertyRecord noRecord{};
        const PropertyKey noKey{};
        // The text ends at its first zero byte, or at the end of the element if it has none.
        const std::string text(e[5].begin(), std::find(e[5].begin(), e[5].end(), 0));
        const std::int32_t id = RestoreEmitter(
            e[0].data(), ReadEmitterParams(e[1].data()), records.empty() ? &noRecord : records.data(),
            static_cast<std::uint32_t>(records.size()), keys.empty() ? &noKey : keys.data(),
            static_cast<std::uint32_t>(keys.size()), e[4].data(), static_cast<std::uint32_t>(e[4].size()),
            e[5].empty() ? nullptr : text.c_str());
        if (id != -1)
            LinkSystemData(id);
    }
}

// Keys that every record of the emitter can read; else the emitter's own.
std::vector<PropertyKey> RestoredKeys(const PEmitter& emitter, std::vector<PropertyKey> keys)
{
    // A particle brings its own keys but reads them through its emitter's records. A single record
    // that does not fit the keys discards them all, because the records share one list.
    for (const PropertyRecord& r : emitter.records)
        if (!PropertyRecordFits(r, keys.size()))
            return emitter.keys;
    return keys;
}

void LoadParticles(ChunkFile& file)
{
    // The particle restored last, handed to the next one's constructor; a skipped chunk leaves it
    // as it is.
    Particle* last = nullptr;
    for (const std::vector<Bytes>& e : ReadChunks(file, "Particle", 3)) {
        if (e.size() < 3 || e[0].size() != kParticleRecordSize || e[1].size() != kParticleBlockSize ||
            e[2].size() % sizeof(PropertyKey) != 0)
            continue;
        // The emitter's id fills the last 4 of the record's 121 bytes. A particle whose emitter
        // was not restored is dropped, since it would have neither a slot nor an owner.
        PEmitter* emitter = FindEmitter(LoadField<std::int32_t>(e[0].data(), 117));
        if (!emitter)
            continue;
        const std::vector<PropertyKey> keys = RestoredKeys(*emitter, KeyArray(e[2]));
        const ParticleSlot slot = emitter->particleSlots.Take();
        // Built in place in memory taken from the emitter's slots, so it must not be freed with a
        // plain delete.
        last = new (slot.particle) Particle(emitter, last, e[0].data(), e[1].data(), keys, slot);
    }
}

// Each emitter holds itself until it stops, and once per particle.
void RecountHolds()
{
    // The counts are built up from what was really restored, since skipped particles would leave a
    // saved count too high. A running emitter with 5 particles ends at 6, a stopped one at 5.
    for (int bucket = 0; bucket < kEmitterBuckets; ++bucket)
        for (PEmitter* e = GetEmitterBucket(bucket); e; e = e->next)
            e->holdCount = e->IsStopped() ? 0 : 1;
    for (Particle* p = GetParticleListHead(); p; p = p->next)
        p->emitter->Hold();
}

} // namespace

// After the first failure nothing more is written. The loader looks chunks up by name, so it is
// the order among chunks of one name that carries meaning.
int SaveParticleWorld(ChunkFile& file)
{
    bool written = SaveGeneral(file);
    for (PSystem* system : SystemsInMapOrder())
        written = written && SaveSystem(file, *system);
    written = written && WriteChunk(file, "PEmitterGeneral", {WordBytes(static_cast<std::uint32_t>(GetEmitterIdCounter()))});
    for (int bucket = 0; bucket < kEmitterBuckets; ++bucket)
        for (PEmitter* e = GetEmitterBucket(bucket); e && written; e = e->next)
            written = SaveEmitter(file, *e);
    for (Particle* p = GetParticleListHead(); p && written; p = p->next)
        written = SaveParticle(file, *p);
    return written ? 1 : 0;
}

// The order is fixed by what each step looks up: systems need the files, emitters are linked to
// their systems, particles are built on their emitters, and the holds are counted once both exist.
void LoadParticleWorld(ChunkFile& file)
{
    DestroyAllParticleSystems();
    LoadGeneral(file);
    LoadSystems(file);
    LoadEmitters(file);
    LoadParticles(file);
    RecountHolds();
}

std::int32_t RestoreEmitter(const std::uint8_t* record, const EmitterParams& params, const PropertyRecord* records,
                            std::uint32_t recordCount, const PropertyKey* keys, std::uint32_t keyCount,
                            const std::uint8_t* block, std::uint32_t blockSize, const char* specialText)
{
    const std::int32_t id = LoadField<std::int32_t>(record, 0);
    // Checked before anything is allocated, so a refusal leaves no emitter behind.
    if (!records || !keys || EmitterExists(id))
        return -1;
    auto* emitter = new PEmitter(0.0f, params, records, recordCount, keys, keyCount, block, blockSize, specialText);
    // Runs after the constructor, so the saved values replace those it has just set.
    emitter->RestoreState(record);
    // Filed under the saved id and not a new one, because system and particle records refer to the
    // emitter by it.
    InsertEmitter(id, emitter);
    return id;
}
