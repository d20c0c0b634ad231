#pragma once
#include "editor/materials/MaterialRecord.h"

#include <string>
#include <string_view>
#include <vector>

// A material file cut into sections as the runtime's text script reader
// cuts it, with the comment lines and the lines outside any section kept.
struct TextLinesSection {
    std::string name;
    std::vector<KeptLine> lines; // `outside` for lines after the closing "}"
};

struct TextLines {
    std::vector<KeptLine> prelude; // before the first section
    std::vector<TextLinesSection> sections;
};

TextLines SplitMaterialText(std::string_view text);

// A comment line: skipped by the runtime.
inline bool IsCommentLine(const std::string& line)
{
    return !line.empty() && line[0] == '/';
}
