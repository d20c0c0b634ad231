#pragma once
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int kMaxBrowseFiles = 2000;

// Where an entry's picture stands.
enum class ThumbnailState : std::uint8_t { kNone, kRequested, kDone };

// The tables behind the browse list, indexed by the entry number each row
// carries: room for kMaxBrowseFiles entries.
struct BrowseFileList {
    BrowseFileList();

    std::vector<std::string> path;        // the file whose picture the row shows; empty: none
    std::vector<QImage> rowBitmap;        // the row's picture, drawn below its text band
    std::vector<std::string> title;       // the listed file's name without extension
    std::vector<std::string> sizeText;    // "%dx%dx%db" of the picture, or empty
    std::vector<std::string> displayName; // the title, or the material's diffuse texture name
    std::vector<std::uint8_t> procedural; // 1: a material with a procedural shader
    std::vector<ThumbnailState> thumbnail;
};

// The picture a material file names for its list row.
struct MaterialDiffuse {
    std::string name;        // the diffuse texture's name, empty when none was found
    bool procedural = false; // the diffuse map is "PROCEDURAL_SHADER"
};

// folder + "\" + name, without doubling a backslash the folder ends with.
std::string JoinFolder(const std::string& folder, const std::string& name);

// Reads a .mtl file for the list; none when it is not listed (no section,
// or no "Basic Material Properties").
std::optional<MaterialDiffuse> ReadMaterialDiffuse(const char* fileName);
