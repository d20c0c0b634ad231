#include "testing/ChunkFileFixture.h"

#include "platform/win32/StringCompare.h"

#include <algorithm>

std::string MakeChunkFileBytes(const std::vector<FixtureChunk>& chunks)
{
    std::string out = "<Brakmoor Chunk File>" + U32Bytes(1);
    std::vector<std::string> names;
    std::string table;
    for (const FixtureChunk& chunk : chunks) {
        auto known = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return EqualsNoCase(n, chunk.name); });
        auto nameIndex = static_cast<std::uint32_t>(known - names.begin());
        if (known == names.end())
            names.push_back(chunk.name);
        bool variable = std::any_of(chunk.elements.begin(), chunk.elements.end(),
                                    [&](const std::string& e) { return e.size() != chunk.elements[0].size(); });
        table += U32Bytes(nameIndex) + U32Bytes(static_cast<std::uint32_t>(chunk.id));
        table += std::string(3, '\0') + static_cast<char>(variable ? 1 : 0);
        table += U32Bytes(static_cast<std::uint32_t>(out.size()));
        table += U32Bytes(chunk.claimedCount.value_or(static_cast<std::uint32_t>(chunk.elements.size()))) + U32Bytes(0);
        if (variable)
            for (const std::string& e : chunk.elements)
                table += U32Bytes(static_cast<std::uint32_t>(e.size()));
        else
            table += U32Bytes(chunk.elements.empty() ? 0 : static_cast<std::uint32_t>(chunk.elements[0].size()));
        for (const std::string& e : chunk.elements)
            out += e;
    }
    auto directory = static_cast<std::uint32_t>(out.size());
    std::string nameBlock;
    for (const std::string& n : names)
        nameBlock += n + '\0';
    out += U32Bytes(0xCDD44DDC) + U32Bytes(static_cast<std::uint32_t>(nameBlock.size()));
    out += U32Bytes(static_cast<std::uint32_t>(names.size())) + nameBlock;
    out += U32Bytes(static_cast<std::uint32_t>(table.size())) + U32Bytes(static_cast<std::uint32_t>(chunks.size()));
    out += table + U32Bytes(directory);
    return out;
}
