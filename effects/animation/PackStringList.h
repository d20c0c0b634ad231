#pragma once
#include <string>
#include <vector>

class ChunkFile;

// The texts of one of the pack's text tables, in entry order.
using PackStringList = std::vector<std::string>;
using TextCompare = int (*)(const char* a, const char* b);

// The first entry that compares equal to the text, else the new last one.
int FindOrAddString(PackStringList& list, const char* text, TextCompare compare);
// Replaces the list by the texts of the current chunk's next element, split at
// its NULs; a last text without its NUL ends at the element's end. An element
// that cannot be read leaves the list empty.
void ReadStringList(ChunkFile& file, PackStringList& list);
// One element: every text with its NUL, back to back.
void WriteStringList(ChunkFile& file, const PackStringList& list);
