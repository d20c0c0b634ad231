/*
 * Keeps a text table as a list whose positions serve as indices, and stores it as one element of
 * NUL-terminated texts. New texts go to the end, so indices already handed out stay valid.
 */
#include "effects/animation/PackStringList.h"

#include "foundation/ChunkFile.h"

#include <algorithm>

int FindOrAddString(PackStringList& list, const char* text, TextCompare compare)
{
    for (std::size_t k = 0; k < list.size(); ++k)
        if (compare(text, list[k].c_str()) == 0)
            return static_cast<int>(k);
    list.emplace_back(text);
    return static_cast<int>(list.size() - 1);
}

void ReadStringList(ChunkFile& file, PackStringList& list)
{
    list.clear();
    if (file.AtEnd())
        return;
    std::string bytes(file.GetNextElementSize(), '\0');
    if (!file.ReadNextElement(bytes.data(), bytes.size())) {
        file.SkipElement();
        return;
    }
    // The bytes "a", NUL, NUL, "b" give three texts: "a", an empty one and "b".
    for (auto begin = bytes.begin(); begin != bytes.end();) {
        auto end = std::find(begin, bytes.end(), '\0');
        list.emplace_back(begin, end);
        begin = end == bytes.end() ? end : end + 1;
    }
}

void WriteStringList(ChunkFile& file, const PackStringList& list)
{
    std::string bytes;
    // The extra byte is the text's NUL.
    for (const std::string& text : list)
        bytes.append(text.c_str(), text.size() + 1);
    file.AddElement(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
