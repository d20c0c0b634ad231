/*
 * Sets up, searches, starts and deletes the editor's emitter records. Property records refer to
 * their keys by index, and texts in the pool are found by offset, where 0 stands for no text.
 * Starting a record hands the engine a time-ordered copy of the keys and keeps the id it gives
 * back; stopping or deleting the record ends the engine emitter through that id.
 */
#include "editor/particles/EmitterRecord.h"

#include "effects/particles/EmitterTable.h"

#include <algorithm>

EmitterParams DefaultEmitterParams()
{
    EmitterParams params;
    params.frequency = 2.0f;
    params.forward = {0.0f, 1.0f, 0.0f};
    params.right = {1.0f, 0.0f, 0.0f};
    params.up = {0.0f, 0.0f, 1.0f};
    params.particleLife = 4.0f;
    params.sourceBlend = 5;
    params.destinationBlend = 6;
    return params;
}

PropertyRecord* FindProperty(EmitterRecord& emitter, std::uint32_t code)
{
    auto found = std::find_if(emitter.properties.begin(), emitter.properties.end(),
                              [code](const PropertyRecord& r) { return r.code == code; });
    return found == emitter.properties.end() ? nullptr : &*found;
}

const PropertyRecord* FindProperty(const EmitterRecord& emitter, std::uint32_t code)
{
    return FindProperty(const_cast<EmitterRecord&>(emitter), code);
}

std::uint32_t AddPoolString(std::vector<std::uint8_t>& pool, const std::string& text)
{
    // The reserved byte keeps offset 0 from naming a text. In an empty pool the text ab goes to
    // offset 1 and leaves 4 bytes, so the next text starts at 4.
    if (pool.empty())
        pool.push_back(0);
    const auto offset = static_cast<std::uint32_t>(pool.size());
    pool.insert(pool.end(), text.begin(), text.end());
    pool.push_back(0);
    return offset;
}

bool IsPoolOffsetValid(const std::vector<std::uint8_t>& pool, std::uint32_t offset)
{
    // The size test must come before begin() + offset, which could otherwise lie past the end.
    return offset != 0 && offset < pool.size() && std::find(pool.begin() + offset, pool.end(), 0) != pool.end();
}

std::string PoolString(const std::vector<std::uint8_t>& pool, std::uint32_t offset)
{
    if (!IsPoolOffsetValid(pool, offset))
        return {};
    return reinterpret_cast<const char*>(pool.data() + offset);
}

std::vector<PropertyKey> KeysInTimeOrder(const EmitterRecord& emitter)
{
    std::vector<PropertyKey> keys = emitter.keys;
    for (const PropertyRecord& r : emitter.properties) {
        const std::size_t end = std::size_t{r.firstKey} + r.keyCount;
        // A run that reaches past the keys is left unsorted, since sorting it would go out of
        // range.
        if (end > keys.size())
            continue;
        std::stable_sort(keys.begin() + r.firstKey, keys.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const PropertyKey& a, const PropertyKey& b) { return a.time < b.time; });
    }
    return keys;
}

void StopEmitterRecord(EmitterRecord& emitter)
{
    if (emitter.emitterId != -1 && EmitterExists(emitter.emitterId))
        StopEmitter(emitter.emitterId);
    emitter.emitterId = -1;
}

// Overwrites the id without stopping an emitter that still runs, so call StopEmitterRecord first,
// or that emitter can no longer be reached from the record.
void StartEmitterRecord(EmitterRecord& emitter, float time)
{
    const std::vector<PropertyKey> keys = KeysInTimeOrder(emitter);
    emitter.emitterId =
        CreateEmitter(time, emitter.params, emitter.properties.empty() ? nullptr : emitter.properties.data(),
                      static_cast<std::uint32_t>(emitter.properties.size()), keys.empty() ? nullptr : keys.data(),
                      static_cast<std::uint32_t>(keys.size()),
                      emitter.stringPool.empty() ? nullptr : emitter.stringPool.data(),
                      static_cast<std::uint32_t>(emitter.stringPool.size()), nullptr);
    SetEmitterSpecialText(emitter.emitterId, emitter.specialText.c_str());
}

namespace {

EmitterDeletionObserver& DeletionObserver()
{
    static EmitterDeletionObserver observer = nullptr;
    return observer;
}

} // namespace

void DeleteEmitterRecord(EmitterRecord* emitter)
{
    if (!emitter)
        return;
    StopEmitterRecord(*emitter);
    // The observer runs while the record still exists, with its emitter stopped and its id at -1.
    // It must not keep the pointer, which is dead after the delete below.
    if (DeletionObserver())
        DeletionObserver()(emitter);
    delete emitter;
}

void SetEmitterDeletionObserver(EmitterDeletionObserver observer) { DeletionObserver() = observer; }
