#pragma once
#include <string>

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
