/*
 * Parses numbers with a "C" locale created once on first use, so a decimal point stays a point
 * under any program locale.
 */
#include "foundation/TextNumbers.h"

#include <climits>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t ClassicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

int TextToInt(const char* text)
{
    long value = strtol_l(text, nullptr, 10, ClassicLocale());
    // Matters where long is wider than int; strtol_l itself saturates at the range of long.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double TextToDouble(const char* text)
{
    return strtod_l(text, nullptr, ClassicLocale());
}
