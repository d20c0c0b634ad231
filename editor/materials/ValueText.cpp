/*
 * Parses typed text into a finite double: blanks and the sign are read by hand, the rest by
 * std::from_chars, which ignores the locale and accepts no leading plus.
 */
#include "editor/materials/ValueText.h"

#include "platform/win32/TextNumbers.h"

#include <charconv>
#include <cmath>

double ParseValueText(std::string_view typed, std::size_t maxChars)
{
    const std::string number = TypedNumberText(typed.substr(0, maxChars));
    const std::string_view text = number;
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n'
                                   || text[start] == '\r' || text[start] == '\v' || text[start] == '\f'))
        ++start;
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    const char* begin = text.data() + start;
    const char* end = text.data() + text.size();
    // A second sign is refused here, because from_chars would accept a minus and turn --5 into 5.
    if (begin == end || *begin == '+' || *begin == '-')
        return 0;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // A number too large for a double, such as 1e999, reports an error and gives 0.
    if (stop == begin || error != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}
