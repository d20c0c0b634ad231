#pragma once
#include "effects/particles/EmitterParams.h"
#include "effects/particles/ParticleProperties.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The emitter record of a .psf file: the parameter block and the arrays of
// the emitter's other chunks (empty when a chunk is absent).
struct EmitterProperties {
    EmitterParams params;
    std::vector<PropertyRecord> records;
    std::vector<PropertyKey> keys;
    std::vector<std::uint8_t> block; // ends with a NUL when present
    std::optional<std::string> specialText;
};
// The element as the editor writes it, and with the writer's seven memory words.
constexpr std::uint32_t kEmitterPropertiesSize = 308;

// The sum of the name's characters as signed bytes.
std::int32_t SumCharsHash(const char* name);

// One .psf file as read: failed entries stay cached too.
struct ParticleFileEntry {
    std::int32_t hash = 0;
    std::string name;
    std::uint8_t loaded = 0;
    std::vector<std::unique_ptr<EmitterProperties>> records;
    int EmitterCount() const { return static_cast<int>(records.size()); }
};

// Every file read so far, in the order of first reading.
class ParticleFileCache {
public:
    // The entry's index.
    int Add(std::unique_ptr<ParticleFileEntry> entry);
    int Count() const { return static_cast<int>(entries_.size()); }
    ParticleFileEntry* At(int index) const { return entries_[static_cast<std::size_t>(index)].get(); }
    // The index of the entry, -1 when not cached.
    int IndexOf(const ParticleFileEntry* entry) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<std::unique_ptr<ParticleFileEntry>> entries_;
};
ParticleFileCache& GetParticleFileCache();

// The cached entry of the path, compared by hash and without regard to case.
ParticleFileEntry* FindCachedParticleFile(const char* path);
// The entry of the path, read once; null for a file that is missing or holds no emitter.
ParticleFileEntry* LoadParticleFile(const char* path);
// The first emitter of a file, without special text or textures; null when the file does not open.
std::unique_ptr<EmitterProperties> LoadSingleEmitterFile(const char* path);

// -1 unless the record has property records and keys; else a new emitter of its arrays.
std::int32_t CreateEmitterFromRecord(float time, const EmitterProperties& record);
