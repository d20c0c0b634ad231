#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// ASCII case folding to lower case, independent of the locale: '_' sorts
// before letters, as the system's name comparisons expect.
constexpr char AsciiToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// <0, 0 or >0 like strcmp, comparing the case-folded bytes as unsigned.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, std::size_t count);
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

// A copy folded to lower case with AsciiToLower.
std::string FoldCase(std::string_view text);
