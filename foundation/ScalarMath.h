#pragma once
#include <cmath>

// b when a >= b.
inline float MinFloat(float a, float b) { return a >= b ? b : a; }
inline float ArcSine(float x) { return std::asin(x); }
