#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The sectioned text format: "#name" opens a section, "}" closes it, lines
// starting with '{' or '/' are skipped, other lines inside a section are its
// lines. Each line is split into a keyword and values on demand.

// The longest line; a longer one is cut there and the rest of it dropped.
constexpr std::size_t kMaxTextScriptLine = 4095;

struct TextScriptSection {
    std::string name;
    std::vector<std::string> lines;
};

// Gathers sections from lines read with leading blanks and tabs skipped and
// trailing white space removed; a line is taken up to a NUL.
struct TextScriptSectionBuilder {
    std::vector<TextScriptSection> sections;
    bool open = false;

    void AddLine(std::string_view line);
};

// Token 0 is the keyword, the rest are the values.
std::vector<std::string> SplitTextScriptLine(std::string_view line);
