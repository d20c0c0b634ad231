#pragma once
#include "foundation/TextScriptSyntax.h"

#include <cstddef>
#include <string>
#include <vector>

// A sectioned text script read whole at construction, walked with a section
// and a line cursor; the current line's values are converted by type.
class TextScript {
public:
    // Value types of GetValue.
    enum ValueType : int {
        kInt32 = 0,   // int32_t, as atoi
        kFloat = 1,   // float, as atof
        kText = 2,    // char[capacity], cut to fit
        kBool = 3,    // uint8_t: 1 for "True", "Yes" or "On" in any case
        kInt16 = 4,   // int16_t, as atoi truncated
        kBytes4 = 5,  // uint8_t[4] from a comma-separated list, 255 where it ends
    };

    // A file that cannot be opened yields no sections.
    explicit TextScript(const char* fileName);

    bool IsLoaded() const { return !sections_.empty(); }
    bool FindSection(const char* name);
    bool NextSection();
    // Null when no section is current.
    const char* GetSectionName() const;
    bool NextLine();
    // Null before the first line of a section.
    const char* GetKeyword() const;
    // -1 before the first line of a section.
    int GetValueCount() const;
    // Converts value index i (token i + 1); false when the line has no such
    // value, and a kText output then becomes the empty string. capacity is the
    // size of a kText output in bytes; other types ignore it.
    bool GetValue(int type, int valueIndex, void* out, std::size_t capacity = 0) const;

private:
    void ResetLine();

    std::vector<std::string> tokens_;
    std::vector<TextScriptSection> sections_;
    int section_ = -1;
    int line_ = -1;
};
