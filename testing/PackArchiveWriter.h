#pragma once
#include "testing/LittleEndian.h"

#include <cstdint>
#include <string>
#include <vector>

// Builds pack archives for tests, fuzz seeds and benchmarks (the system has
// no archive writer). Compressed entries get a block table and one LZSS
// stream per 16,384-byte block; a block that would not shrink is stored raw
// (compressed count 0), a short last one with its own length.
struct PackFileSpec {
    std::string path;        // "textures\\rock\\stone.tga"; no backslash for the root
    std::string content;
    std::uint16_t flags = 0; // kPackEntryPackFirst, kPackEntryCompressed
};

struct PackArchiveOptions {
    std::uint32_t version = 0x2000;
    // Directory names listed in addition to those of the files, in this order first.
    std::vector<std::string> extraDirectories;
};

std::string MakePackArchive(const std::vector<PackFileSpec>& files, const PackArchiveOptions& options = {});

// Where the parts of an archive made by MakePackArchive lie, for tests that
// damage them.
struct PackArchiveLayout {
    std::uint32_t header = 0;  // D
    std::uint32_t entries = 0; // the first 16-byte file entry
};
PackArchiveLayout ReadPackArchiveLayout(const std::string& archive);

