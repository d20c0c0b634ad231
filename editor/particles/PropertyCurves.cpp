/*
 * Edits the curves of one emitter, where a record names a run of the shared key array by first
 * index and count, and string keys hold offsets into a shared byte pool. An insertion or removal
 * in the key array therefore moves the start of the runs behind it, and a changed string moves the
 * offsets behind it. Lookups go by property code, and unsuitable arguments are refused before
 * anything is changed. Sorting works inside one run and reports where a followed key went, so a
 * caller can keep track of it.
 */
#include "editor/particles/PropertyCurves.h"

#include "editor/particles/EmitterFields.h"
#include "editor/particles/EmitterTables.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>

namespace {

// The record that owns `index` starts at or before it, so its own start stays. Removing key 1 from
// runs 0..1 and 2..2 moves the second start from 2 to 1.
void ShiftRunsAfter(EmitterRecord& emitter, std::size_t index, int delta)
{
    for (PropertyRecord& r : emitter.properties)
        if (r.firstKey > index)
            r.firstKey = static_cast<std::uint8_t>(r.firstKey + delta);
}

// Checked before the keys of a run are walked, removed or sorted, because a record's bytes alone
// do not guarantee that its run ends inside the key array.
bool RunFits(const EmitterRecord& emitter, const PropertyRecord& record)
{
    return std::size_t{record.firstKey} + record.keyCount <= emitter.keys.size();
}

std::string PoolText(const EmitterRecord& emitter, std::uint32_t offset, const char* none)
{
    return offset == 0 ? none : PoolString(emitter.stringPool, offset);
}

} // namespace

bool HasRoomForKey(const EmitterRecord& emitter, const PropertyRecord* record)
{
    // Below 256 keys a new one gets index 255 at most, which still fits the byte `firstKey`.
    return emitter.keys.size() < kMaxEmitterKeys && (!record || record->keyCount < kMaxPropertyKeys);
}

bool InsertProperty(EmitterRecord& emitter, std::uint32_t code)
{
    if (!FindPropertyKind(code) || FindProperty(emitter, code) || !HasRoomForKey(emitter, nullptr))
        return false;
    PropertyRecord record;
    record.code = code;
    // The new key goes behind all the others, so no existing run moves; sorting the records
    // afterwards changes their order but not the keys they point to.
    record.firstKey = static_cast<std::uint8_t>(emitter.keys.size());
    record.keyCount = 1;
    emitter.properties.push_back(record);
    emitter.keys.push_back({});
    std::stable_sort(emitter.properties.begin(), emitter.properties.end(),
                     [](const PropertyRecord& a, const PropertyRecord& b) { return a.code < b.code; });
    return true;
}

bool InsertKey(EmitterRecord& emitter, std::uint32_t code)
{
    PropertyRecord* record = FindProperty(emitter, code);
    if (!record || IsConstantKind(code) || !HasRoomForKey(emitter, record) || record->firstKey > emitter.keys.size())
        return false;
    const std::size_t at = record->firstKey;
    emitter.keys.insert(emitter.keys.begin() + static_cast<std::ptrdiff_t>(at), PropertyKey{});
    ++record->keyCount;
    ShiftRunsAfter(emitter, at, +1);
    return true;
}

bool RemoveKey(EmitterRecord& emitter, std::uint32_t code, std::size_t position)
{
    PropertyRecord* record = FindProperty(emitter, code);
    if (!record || position >= record->keyCount || !RunFits(emitter, *record))
        return false;
    const std::size_t k = record->firstKey + position;
    // The string goes while the key and the runs are still intact, since SetKeyString finds the
    // later offsets through them.
    if (IsStringKind(code))
        SetKeyString(emitter, k, "");
    if (emitter.keys.size() < 2) {
        emitter.keys.clear();
        emitter.stringPool.clear();
    } else {
        emitter.keys.erase(emitter.keys.begin() + static_cast<std::ptrdiff_t>(k));
    }
    --record->keyCount;
    ShiftRunsAfter(emitter, k, -1);
    // Comes last, because erasing invalidates `record`.
    if (record->keyCount == 0)
        emitter.properties.erase(emitter.properties.begin() + (record - emitter.properties.data()));
    return true;
}

void SetKeyString(EmitterRecord& emitter, std::size_t keyIndex, const std::string& text)
{
    if (keyIndex >= emitter.keys.size())
        return;
    std::vector<std::uint8_t>& pool = emitter.stringPool;
    PropertyKey& key = emitter.keys[keyIndex];
    // An offset that starts no text inside the pool counts as none.
    std::size_t o = IsPoolOffsetValid(pool, key.value) ? key.value : 0;
    // The old text is counted without its NUL and the new one with it, so the old NUL stays behind
    // the new text. Replacing "a" at 1 by "xyz" in {0, 'a', 0, 'b', 0} gives m = 1 and n = 4, and
    // "b" moves from 3 to 6.
    const std::size_t m = o == 0 ? 0 : PoolString(pool, static_cast<std::uint32_t>(o)).size();
    const std::size_t n = text.size() + 1;
    std::vector<std::uint8_t> next;
    next.reserve(pool.size() - m + n + 1);
    if (o == 0) {
        next = pool;
        // Offset 0 means no text, so a new pool starts with a filler byte and the first string
        // gets offset 1.
        if (next.empty())
            next.push_back(0);
        o = next.size();
    } else {
        next.assign(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(o));
    }
    next.insert(next.end(), text.begin(), text.end());
    next.push_back(0);
    if (o + m < pool.size())
        next.insert(next.end(), pool.begin() + static_cast<std::ptrdiff_t>(o + m), pool.end());
    // Set before the loop below, which moves offsets greater than o: neither 0 nor o itself
    // qualifies.
    key.value = n == 1 ? 0 : static_cast<std::uint32_t>(o);
    for (const PropertyRecord& r : emitter.properties) {
        if (!IsStringKind(r.code) || !RunFits(emitter, r))
            continue;
        for (std::size_t i = r.firstKey; i < std::size_t{r.firstKey} + r.keyCount; ++i)
            if (emitter.keys[i].value > o)
                emitter.keys[i].value = static_cast<std::uint32_t>(emitter.keys[i].value - m + n);
    }
    pool = std::move(next);
}

namespace {

// When every key of the run but the followed one is in order, the stable
// sort only moves that key: past the later keys of earlier times or the
// earlier keys of later times. Its new index; none when others are out of order.
std::optional<std::size_t> MoveAmongSortedKeys(std::vector<PropertyKey>& keys, std::size_t first, std::size_t count,
                                               std::size_t followed)
{
    const std::size_t end = first + count;
    if (followed < first || followed >= end)
        return std::nullopt;
    // The value `end` stands for no earlier key seen yet.
    std::size_t previous = end;
    for (std::size_t i = first; i < end; ++i) {
        if (i == followed)
            continue;
        if (previous != end && keys[i].time < keys[previous].time)
            return std::nullopt;
        previous = i;
    }
    const float time = keys[followed].time;
    std::size_t place = followed;
    // Strict comparisons leave keys of equal time in their order, as a stable sort does.
    while (place > first && time < keys[place - 1].time)
        --place;
    if (place == followed)
        while (place + 1 < end && keys[place + 1].time < time)
            ++place;
    const auto at = [&](std::size_t i) { return keys.begin() + static_cast<std::ptrdiff_t>(i); };
    // Times 0, 0.5, 0.2 with the middle key followed: place becomes 2 and the rotation gives 0,
    // 0.2, 0.5.
    if (place < followed)
        std::rotate(at(place), at(followed), at(followed + 1));
    else
        std::rotate(at(followed), at(followed + 1), at(place + 1));
    return place;
}

} // namespace

std::size_t SortPropertyKeys(EmitterRecord& emitter, std::uint32_t code, std::size_t followedKey)
{
    const PropertyRecord* record = FindProperty(emitter, code);
    if (!record || record->keyCount < 2 || !RunFits(emitter, *record))
        return followedKey;
    const std::size_t first = record->firstKey, count = record->keyCount;
    if (const std::optional<std::size_t> moved = MoveAmongSortedKeys(emitter.keys, first, count, followedKey))
        return *moved;
    std::vector<std::size_t> order(count);
    // The order holds indexes into the whole key array, so they compare directly with
    // `followedKey`.
    std::iota(order.begin(), order.end(), first);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return emitter.keys[a].time < emitter.keys[b].time; });
    std::vector<PropertyKey> sorted(count);
    std::size_t followed = followedKey;
    for (std::size_t i = 0; i < count; ++i) {
        sorted[i] = emitter.keys[order[i]];
        if (order[i] == followedKey)
            followed = first + i;
    }
    std::copy(sorted.begin(), sorted.end(), emitter.keys.begin() + static_cast<std::ptrdiff_t>(first));
    return followed;
}

// Adding half a percent before the cut rounds to the nearest: 0.296 gives 30.1 and so 30.
int KeyTimePercent(float time) { return static_cast<int>((static_cast<double>(time) + 0.005) * 100.0); }

std::string PropertyKeyText(const EmitterRecord& emitter, std::uint32_t code, const PropertyKey& key)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "[%3d%%] : ", KeyTimePercent(key.time));
    // A time of 0.25 gives "[ 25%] : " in front of the value; constant kinds show no time.
    const std::string timed = IsConstantKind(code) ? "" : prefix;
    if (IsColourKind(code)) {
        const ColourChannels c = SplitKeyColour(key.value);
        char text[64];
        std::snprintf(text, sizeof text, "R:%d G:%d B:%d", c.red, c.green, c.blue);
        return timed + text;
    }
    if (IsStateKind(code))
        return timed + (key.value != 0 ? "On" : "Off");
    if (IsStringKind(code))
        return timed + PoolText(emitter, key.value, "<none>");
    std::string number = FormatFloat(KeyFloat(key.value));
    if (KeyFloat(key.variance) != 0.0f)
        number += " \u00B1 " + FormatFloat(KeyFloat(key.variance));
    return timed + number;
}
