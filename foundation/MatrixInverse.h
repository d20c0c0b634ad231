#pragma once
#include "foundation/Matrix4.h"

float Matrix4Determinant3x3(const Matrix4& m);

// Inverse of the upper 3x3 into out's upper 3x3; out's elements 3, 7, 11 and
// 12..15 become 0. -1 (out untouched) when |determinant| < 1e-20, else 0.
int Matrix4Inverse3x3(const Matrix4& m, Matrix4& out);

// Inverse of an affine matrix; out may be m. Returns 0, or leaves out
// untouched and returns -1 when |m15 - 1| > 0.001, -2 when any of |m3|, |m7|,
// |m11| > 0.001, -3 when the upper 3x3 is singular (|determinant| < 1e-20).
int Matrix4InverseAffine(const Matrix4& m, Matrix4& out);
