#pragma once
#include "testing/LittleEndian.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds chunk-file bytes directly, without the writer, so tests can make
// files the writer never would (and corrupt them afterwards).
struct FixtureChunk {
    std::string name;
    std::int32_t id = -1;
    std::vector<std::string> elements;
    // The element count the record claims, when not elements.size().
    std::optional<std::uint32_t> claimedCount = std::nullopt;
};

// Names are shared without regard to case, in order of first use, as the
// writer does; the variable-size flag is set when element sizes differ.
std::string MakeChunkFileBytes(const std::vector<FixtureChunk>& chunks);
