#pragma once
#include "foundation/Vector3.h"

constexpr int kMaxPatchSegments = 64;

// n + 1 points of the quadratic curve at t = 0, 1/n, ..., 1; nothing for n < 1.
void SampleQuadraticBezier(const Vector3 control[3], Vector3* out, int n);

// A biquadratic patch of 3 x 3 control points (row r, column c at 3r + c)
// sampled at u = i / nu along a row and v = j / nv across rows, j outer and i
// inner: (nu + 1) x (nv + 1) positions, unit normals (dP/dv x dP/du) and
// texture coordinates (u, v) as two floats each. nu and nv are clamped to
// kMaxPatchSegments; nothing is written when either is below 1.
void TessellateBezierPatch(
    const Vector3 control[9], Vector3* positions, Vector3* normals, float* texCoords, int nu, int nv);
