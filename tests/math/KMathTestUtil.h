/*
 * Compares vectors, quaternions and matrices component by component with non-fatal checks, so one
 * call reports each component that is off, and builds expected matrices from literal rows.
 * Failures point at lines in here; a SCOPED_TRACE in the calling test tells which call failed.
 */
#pragma once
// Comparisons shared by the math tests; tolerances are absolute because the
// values compared are all of order 1.
#include "math/KMath.h"

#include <gtest/gtest.h>

inline void ExpectNear(const KVector3& actual, const KVector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const KVector4& actual, const KVector4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Signs count: q and -q turn a vector the same way, yet (1,0,0,0) against (-1,0,0,0) fails with w
// off by 2.
inline void ExpectNear(const KQuaternion& actual, const KQuaternion& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const KMatrix& actual, const KMatrix& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "element [" << r << "][" << c << "]";
}

// Copies rows[r][c] to m[r][c] without transposing.
inline KMatrix MatrixFromRows(const float (&rows)[4][4])
{
    KMatrix matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.m[r][c] = rows[r][c];
    return matrix;
}
