#pragma once
#include <string>
#include <string_view>

// Numbers as text the way the "C" locale reads and writes them, whatever
// locale is set (Qt takes LC_NUMERIC from the environment): files, controls,
// the registry and messages all use a '.' as decimal separator.

// atoi and atof: leading white space, a sign, then as many characters as
// form a number; 0 when none do. Integers beyond the int range saturate.
int TextToInt(const char* text);
double TextToDouble(const char* text);

// printf's "%.<decimals>f" and "%.<precision>g".
std::string FixedText(double value, int decimals);
std::string GeneralText(double value, int precision = 6);

// A number typed into a field, ready for the readers above: a comma typed as
// the decimal separator becomes a point ("0,5" is "0.5"). A comma beside a
// point, or more than one comma ("1,234.5", "1,2,3"), could mean either, so
// it gives "", which every reader refuses as it refuses any text that is no
// number.
std::string TypedNumberText(std::string_view typed);
// TextToDouble of TypedNumberText: the number a person typed, 0 when none.
double TypedNumber(std::string_view typed);
