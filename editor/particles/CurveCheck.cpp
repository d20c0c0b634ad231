/*
 * Brings the property records and keys of one emitter into a consistent shape, in place, and
 * reports whether anything had to be altered. CheckEmitterCurves filters the records, lets
 * PackRuns rebuild the keys from the runs that are left, sorts by code and last clears bad string
 * offsets. The filter has to come first, because the later steps index the keys without bounds
 * checks of their own.
 */
#include "editor/particles/CurveCheck.h"

#include "editor/particles/EmitterRecord.h"
#include "editor/particles/EmitterTables.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::size_t kMaxEmitterKeys = 256;

// The records that name known codes and runs of their own inside the keys.
std::vector<PropertyRecord> UsableRecords(const std::vector<PropertyRecord>& records, std::size_t keyCount)
{
    std::vector<PropertyRecord> usable;
    std::vector<bool> used(keyCount, false);
    std::set<std::uint32_t> codes;
    for (const PropertyRecord& r : records) {
        const std::size_t end = std::size_t{r.firstKey} + r.keyCount;
        if (!FindPropertyKind(r.code) || r.keyCount == 0 || end > keyCount || codes.count(r.code))
            continue;
        if (std::any_of(used.begin() + r.firstKey, used.begin() + static_cast<std::ptrdiff_t>(end),
                        [](bool u) { return u; }))
            continue;
        std::fill(used.begin() + r.firstKey, used.begin() + static_cast<std::ptrdiff_t>(end), true);
        // Noted only on acceptance, so a record refused for its run does not block a later one of
        // the same code.
        codes.insert(r.code);
        usable.push_back(r);
    }
    return usable;
}

// The runs copied back to back in the order they stood; records that no
// longer fit the key limit are dropped.
void PackRuns(std::vector<PropertyRecord>& records, std::vector<PropertyKey>& keys)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const PropertyRecord& a, const PropertyRecord& b) { return a.firstKey < b.firstKey; });
    std::vector<PropertyKey> packed;
    std::vector<PropertyRecord> fitting;
    for (PropertyRecord r : records) {
        // A run that does not fit is skipped, but a shorter one after it may still go in: with 250
        // keys packed, a run of 10 is dropped and a run of 6 then fills the 256.
        if (packed.size() + r.keyCount > kMaxEmitterKeys)
            continue;
        const auto from = keys.begin() + r.firstKey;
        // No run is empty here, so one that fits starts at 255 at the latest and the cast loses
        // nothing.
        r.firstKey = static_cast<std::uint8_t>(packed.size());
        packed.insert(packed.end(), from, from + r.keyCount);
        fitting.push_back(r);
    }
    records = std::move(fitting);
    keys = std::move(packed);
}

bool ClearBadStringOffsets(const std::vector<PropertyRecord>& records, std::vector<PropertyKey>& keys,
                           const std::vector<std::uint8_t>& pool)
{
    bool changed = false;
    for (const PropertyRecord& r : records) {
        if (!IsStringKind(r.code))
            continue;
        for (int k = r.firstKey; k < r.firstKey + r.keyCount; ++k) {
            std::uint32_t& value = keys[static_cast<std::size_t>(k)].value;
            // 0 already means no text; without this test it would count as a repair.
            if (value != 0 && !IsPoolOffsetValid(pool, value)) {
                value = 0;
                changed = true;
            }
        }
    }
    return changed;
}

bool SameRuns(const std::vector<PropertyRecord>& a, const std::vector<PropertyRecord>& b)
{
    return std::is_permutation(a.begin(), a.end(), b.begin(), b.end(), [](const PropertyRecord& x, const PropertyRecord& y) {
        return x.code == y.code && x.firstKey == y.firstKey && x.keyCount == y.keyCount;
    });
}

} // namespace

bool CheckEmitterCurves(std::vector<PropertyRecord>& records, std::vector<PropertyKey>& keys,
                        const std::vector<std::uint8_t>& pool)
{
    std::vector<PropertyRecord> checked = UsableRecords(records, keys.size());
    const std::size_t keyCount = keys.size();
    const bool dropped = checked.size() != records.size();
    const std::vector<PropertyRecord> usable = checked;
    PackRuns(checked, keys);
    // The key count catches unused keys after the last run, whose loss moves no run. SameRuns
    // ignores order because PackRuns has sorted the records by first key.
    bool changed = dropped || keys.size() != keyCount || !SameRuns(usable, checked);
    std::stable_sort(checked.begin(), checked.end(),
                     [](const PropertyRecord& a, const PropertyRecord& b) { return a.code < b.code; });
    // The call stands left of the || so that it runs even when a change is already known.
    changed = ClearBadStringOffsets(checked, keys, pool) || changed;
    records = std::move(checked);
    return changed;
}
