#pragma once
#include "effects/particles/ParticleProperties.h"

#include <cstdint>
#include <vector>

// Makes curves read from a file safe to edit: records with an unknown code,
// no keys, a run outside the keys or over an earlier record's run, and later
// records of a code already seen are dropped; the remaining runs are rebuilt
// back to back in their key order within the first 256 keys (a run that
// does not fit is dropped); records are sorted by code; string keys whose
// offset names no terminated text of the pool get 0. Curves the editor
// wrote pass unchanged. True when anything was dropped or rewritten.
bool CheckEmitterCurves(std::vector<PropertyRecord>& records, std::vector<PropertyKey>& keys,
                        const std::vector<std::uint8_t>& pool);
