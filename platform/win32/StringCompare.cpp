/*
 * Comparisons fold ASCII letters and end in CompareNoCase, which decides by the first differing
 * byte and then by length, so "ab" comes before "ABC".
 */
#include "platform/win32/StringCompare.h"

int CompareNoCase(std::string_view a, std::string_view b)
{
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // As signed char, bytes from 0x80 up would be negative and sort before ASCII.
        auto ca = static_cast<unsigned char>(AsciiToLower(a[i]));
        auto cb = static_cast<unsigned char>(AsciiToLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The length test settles most mismatches without looking at a byte.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int _stricmp(const char* a, const char* b)
{
    return CompareNoCase(a, b);
}

int _strnicmp(const char* a, const char* b, std::size_t count)
{
    std::string_view sa(a), sb(b);
    return CompareNoCase(sa.substr(0, count), sb.substr(0, count));
}

std::string FoldCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = AsciiToLower(c);
    return folded;
}
