#pragma once
#include <string_view>

// The number a typed value stands for, as the C library's atof reads it in
// the C locale (a decimal comma read as a point, see TypedNumberText):
// leading blanks and a sign, then the longest number; text that is no
// number, or no finite one, gives 0. Only the first `maxChars` characters
// are read.
double ParseValueText(std::string_view typed, std::size_t maxChars);
