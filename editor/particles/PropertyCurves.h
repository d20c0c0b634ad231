#pragma once
#include "editor/particles/EmitterRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Edits of an emitter's property records, keys and string pool that keep
// its invariants: records sorted by code, one contiguous run per record,
// the runs covering `keys`.

// `firstKey` and `keyCount` are single bytes.
constexpr std::size_t kMaxEmitterKeys = 256;
constexpr std::size_t kMaxPropertyKeys = 255;

// True when one more key fits the emitter and, when given, the record.
bool HasRoomForKey(const EmitterRecord& emitter, const PropertyRecord* record);

// Appends a record of the code with one key {0, 0, 0} and sorts the records
// by code; false (nothing changed) when the code is present or no key fits.
bool InsertProperty(EmitterRecord& emitter, std::uint32_t code);
// Inserts a key {0, 0, 0} at the front of the record's run; false for no
// such record, a constant kind or no room.
bool InsertKey(EmitterRecord& emitter, std::uint32_t code);
// Removes the key at that position of the record's run (its string first),
// the record with its last key, and keys and pool with the emitter's last.
bool RemoveKey(EmitterRecord& emitter, std::uint32_t code, std::size_t position);
// Stores the text for the key at that index in the pool, moving the
// offsets of the strings after it; an empty text leaves the key at 0.
void SetKeyString(EmitterRecord& emitter, std::size_t keyIndex, const std::string& text);
// Sorts the record's run by time (stable); gives the new index of the key
// that was at `followedKey` (unchanged when it is outside the run).
std::size_t SortPropertyKeys(EmitterRecord& emitter, std::uint32_t code, std::size_t followedKey);

// The key's time as the dialog shows it: (t + 0.005) x 100, whole.
int KeyTimePercent(float time);
// The tree text of a key of that code.
std::string PropertyKeyText(const EmitterRecord& emitter, std::uint32_t code, const PropertyKey& key);
