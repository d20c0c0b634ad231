#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Vector3.h"

// destination[j] = source[j] x m (row vectors), with the translation for
// points and without it for vectors. They compute every x, then every y,
// then every z: destination must not overlap source.
void TransformPointsFast(const Matrix4& m, const Vector3* source, Vector3* destination, int count);
void TransformVectorsFast(const Matrix4& m, const Vector3* source, Vector3* destination, int count);
