/*
 * Declares component-wise comparisons of vectors, quaternions and matrices that return a gtest
 * result, and stream output for the same three types, which gtest uses to print such values when
 * an expectation fails.
 */
#pragma once
#include "foundation/Matrix4.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector3.h"

#include <gtest/gtest.h>

#include <ostream>

// Component-wise comparisons within a tolerance, for EXPECT_TRUE.
::testing::AssertionResult Vec3Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f);
::testing::AssertionResult QuaternionNear(
    const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-5f);
::testing::AssertionResult Matrix4Near(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f);

std::ostream& operator<<(std::ostream& out, const Vector3& v);
std::ostream& operator<<(std::ostream& out, const Quaternion& q);
std::ostream& operator<<(std::ostream& out, const Matrix4& m);
