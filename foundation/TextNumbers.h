#pragma once

// atoi and atof as the "C" locale reads them, whatever locale is set:
// leading white space, a sign, then as many characters as form a number;
// 0 when none do. Integers beyond the int range saturate.
int TextToInt(const char* text);
double TextToDouble(const char* text);
