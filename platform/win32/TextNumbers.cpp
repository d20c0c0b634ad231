/*
 * Converts between numbers and text without consulting the process's locale: reading uses strtol_l
 * and strtod_l with a "C" locale of its own, writing uses std::to_chars, which knows no locale.
 * Typed text passes through TypedNumberText, which settles the decimal separator, before
 * TextToDouble reads it.
 */
#include "platform/win32/TextNumbers.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t ClassicLocale()
{
    // Made on first use and never freed, so it also serves constructors and destructors of static
    // objects.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Room for the largest double written out in full with its decimals.
constexpr int kMaxNumberText = 512;

} // namespace

int TextToInt(const char* text)
{
    long value = strtol_l(text, nullptr, 10, ClassicLocale());
    // strtol_l saturates at the range of long, and these tests narrow that to int: "3000000000"
    // gives 2147483647.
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

std::string FixedText(double value, int decimals)
{
    char text[kMaxNumberText];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars reports an error when the digits do not fit the buffer, as with a huge count of
    // decimals; the short general form then takes their place.
    return result.ec == std::errc() ? std::string(text, result.ptr) : GeneralText(value);
}

std::string GeneralText(double value, int precision)
{
    char text[kMaxNumberText];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return std::string(text, result.ptr);
}

std::string TypedNumberText(std::string_view typed)
{
    const std::size_t comma = typed.find(',');
    if (comma == std::string_view::npos)
        return std::string(typed);
    if (typed.find(',', comma + 1) != std::string_view::npos || typed.find('.') != std::string_view::npos)
        return {};
    std::string text(typed);
    text[comma] = '.';
    return text;
}

double TypedNumber(std::string_view typed)
{
    return TextToDouble(TypedNumberText(typed).c_str());
}
