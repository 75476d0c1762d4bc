/*
 * Checks the matrix functions against products, transposes, rotations and inverses worked out by
 * hand. Points are rows multiplied from the left, except in the functions named Column, which
 * multiply a column from the right and so need the transposed matrix. Where the arithmetic is
 * exact in float the tolerance is 0; results that pass through sine, cosine or general division
 * get some slack. Several cases pass one matrix as both source and result, because callers may do
 * that.
 */
#include "tests/math/KMathTestUtil.h"

#include <cmath>

namespace {

const float Root2 = 0.70710678f;

KMatrix Identity()
{
    // KMatrixIdentity returns the matrix it fills, and the return by value copies it out before m
    // goes out of scope.
    KMatrix m;
    return KMatrixIdentity(m);
}

// The worked example of the product test: a general A and a B that doubles x,
// swaps y with z and adds w to x.
const float RowsA[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
const float RowsB[4][4] = {{2, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 1}};

} // namespace

TEST(MathMatrix, StorageIsRowMajorAndDefaultsToIdentity)
{
    KMatrix m;
    ExpectNear(m, MatrixFromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), 0.0f);
    // The offset sits in the last row, where a row vector (x, y, z, 1) on the left picks it up
    // through its w of 1.
    KMatrixTranslation(m, {7, 8, 9});
    EXPECT_EQ(m.Data()[12], 7.0f); // m[3][0] is element 4 * 3 + 0
    EXPECT_EQ(m.Data()[13], 8.0f);
    EXPECT_EQ(m.Data()[14], 9.0f);
}

TEST(MathMatrix, ProductIsRowTimesColumnInArgumentOrder)
{
    const KMatrix a = MatrixFromRows(RowsA);
    const KMatrix b = MatrixFromRows(RowsB);
    KMatrix ab;
    KMatrixMultiply(ab, a, b);
    // First row: x = 1 * 2 + 4 * 1 = 6, y = 3, z = 2, w = 4.
    ExpectNear(ab, MatrixFromRows({{6, 3, 2, 4}, {18, 7, 6, 8}, {30, 11, 10, 12}, {42, 15, 14, 16}}), 0.0f);

    KMatrix ba;
    KMatrixMultiply(ba, b, a);
    // With B on the left the rows of A are mixed instead: the first is doubled, the last is row 1
    // plus row 4, so 1 + 13 = 14.
    ExpectNear(ba, MatrixFromRows({{2, 4, 6, 8}, {9, 10, 11, 12}, {5, 6, 7, 8}, {14, 16, 18, 20}}), 0.0f);
}

TEST(MathMatrix, ProductMayWriteOverEitherOperand)
{
    const KMatrix expected = MatrixFromRows({{6, 3, 2, 4}, {18, 7, 6, 8}, {30, 11, 10, 12}, {42, 15, 14, 16}});
    KMatrix a = MatrixFromRows(RowsA);
    KMatrixMultiplyInPlace(a, MatrixFromRows(RowsB));
    ExpectNear(a, expected, 0.0f);

    KMatrix b = MatrixFromRows(RowsB);
    // Here the result is the right operand. Every row of the product reads all of b, so storing
    // entries before the sums are done would spoil the later rows.
    KMatrixMultiply(b, MatrixFromRows(RowsA), b);
    ExpectNear(b, expected, 0.0f);
}

TEST(MathMatrix, TransposeAndCopy)
{
    KMatrix t;
    KMatrixTranspose(t, MatrixFromRows(RowsA));
    ExpectNear(t, MatrixFromRows({{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}), 0.0f);
    // In place, each pair across the diagonal has to be exchanged; plain assignment would lose one
    // of the two values.
    KMatrixTranspose(t, t);
    ExpectNear(t, MatrixFromRows(RowsA), 0.0f);
    KMatrix copy;
    ExpectNear(KMatrixCopy(copy, t), MatrixFromRows(RowsA), 0.0f);
}

TEST(MathMatrix, WorldIsScaleThenRotationThenTranslation)
{
    KMatrix scale, rotation, translation, world;
    KQuaternion z90 = KQuaternionFromAxisAngle({0, 0, 1}, KPi / 2);
    KMatrixScaling(scale, {2, 3, 4});
    KMatrixRotationQuaternion(rotation, z90);
    KMatrixTranslation(translation, {10, 20, 30});
    // The left factor acts first on a row vector. Rotation before scale would turn x onto y and
    // then stretch it by 3, giving y = 23 instead of 22 in the second case.
    KMatrixMultiply(world, scale, rotation);
    KMatrixMultiplyInPlace(world, translation);

    struct Case {
        KVector3 local, expected;
    } cases[] = {
        {{0, 0, 0}, {10, 20, 30}},
        {{1, 0, 0}, {10, 22, 30}}, // x scaled to 2, turned onto +y
        {{0, 1, 0}, {7, 20, 30}},  // y scaled to 3, turned onto -x
        {{0, 0, 1}, {10, 20, 34}},
    };
    for (const Case& c : cases)
        ExpectNear(KMatrixTransformPoint(c.local, world), c.expected);
}

TEST(MathMatrix, QuaternionMatrixIsNormalisedRowFormOfTheColumnAxisRotation)
{
    const struct {
        KVector3 axis;
        float angle;
    } cases[] = {{{0, 0, 1}, 0.5f}, {{1, 2, 3}, 1.1f}, {{-1, 0, 1}, -2.0f}, {{0, 1, 0}, KPi}};
    for (const auto& c : cases) {
        KQuaternion q = KQuaternionFromAxisAngle(c.axis, c.angle);
        KMatrix fromQuaternion, column, row;
        KMatrixRotationQuaternion(fromQuaternion, q);
        // The axis goes in unnormalised on both sides, for example (1, 2, 3), so both must treat
        // its length as irrelevant.
        KMatrixTranspose(row, KMatrixRotationAxisColumn(column, c.axis, c.angle));
        ExpectNear(fromQuaternion, row);
    }

    // The function normalises the quaternion through the reference it is given, so a caller that
    // needs the old values has to pass a copy.
    KQuaternion scaled{2, 0, 0, 0};
    KMatrix m;
    ExpectNear(KMatrixRotationQuaternion(m, scaled), Identity());
    ExpectNear(scaled, {1, 0, 0, 0}); // the caller's quaternion was repaired
}

TEST(MathMatrix, ColumnRotationsTurnCounterClockwise)
{
    KMatrix m;
    KVector4 out;
    KMatrixTransformColumn(out, KMatrixRotationZColumn(m, KPi / 2), {1, 0, 0, 1});
    ExpectNear(out, {0, 1, 0, 1});
    KMatrixTransformColumn(out, KMatrixRotationZColumn(m, KPi / 4), {0, 2, 5, 1});
    ExpectNear(out, {-2 * Root2, 2 * Root2, 5, 1});
    // An axis of length 3 must give the same quarter turn as a unit one.
    KMatrixTransformColumn(out, KMatrixRotationAxisColumn(m, {0, 0, 3}, KPi / 2), {1, 0, 0, 1});
    ExpectNear(out, {0, 1, 0, 1});
    KMatrixTransformColumn(out, KMatrixRotationAxisColumn(m, {1, 0, 0}, KPi / 2), {0, 1, 0, 0});
    ExpectNear(out, {0, 0, 1, 0});
}

TEST(MathMatrix, ColumnTransformSumsAlongRows)
{
    KVector4 column, row;
    // x is row 1 times the column: 1 - 3 + 8 = 6. The row form below uses column 1 and gets 1 - 9
    // + 26 = 18, so a mix-up of the two shows.
    KMatrixTransformColumn(column, MatrixFromRows(RowsA), {1, 0, -1, 2});
    ExpectNear(column, {1 - 3 + 8, 5 - 7 + 16, 9 - 11 + 24, 13 - 15 + 32}, 0.0f);
    KMatrixTransformRow(row, {1, 0, -1, 2}, MatrixFromRows(RowsA));
    ExpectNear(row, {1 - 9 + 26, 2 - 10 + 28, 3 - 11 + 30, 4 - 12 + 32}, 0.0f);
}

TEST(MathMatrix, InverseTimesMatrixIsIdentity)
{
    KMatrix scale, rotation, translation, world;
    KQuaternion q = KQuaternionFromAxisAngle({1, 2, 3}, 0.7f);
    KMatrixMultiply(world, KMatrixScaling(scale, {2, 0.5f, 3}), KMatrixRotationQuaternion(rotation, q));
    KMatrixMultiplyInPlace(world, KMatrixTranslation(translation, {-4, 5, 6}));
    KMatrix projection;
    KMatrixPerspective(projection, 1.0f, 1.5f, 0.1f, 50.0f, 1.5f);

    // The last matrix has only zeros on its diagonal: elimination without row exchange would
    // divide by 0 at the first step.
    const KMatrix cases[] = {
        world,
        projection,
        MatrixFromRows({{2, 0, 0, 1}, {1, 3, 0, 0}, {0, 1, 4, 0}, {0, 0, 1, 5}}),
        MatrixFromRows({{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}}),
    };
    for (const KMatrix& m : cases) {
        KMatrix inverse, product;
        ASSERT_TRUE(KMatrixInverse(inverse, m));
        ExpectNear(KMatrixMultiply(product, inverse, m), Identity(), 1e-4f);
        ExpectNear(KMatrixMultiply(product, m, inverse), Identity(), 1e-4f);
    }
}

TEST(MathMatrix, InverseUndoesScaleAndTranslationExactly)
{
    KMatrix m, inverse, expected;
    // Reciprocals of powers of two are exact in binary, which is why a tolerance of 0 can be asked
    // for.
    ASSERT_TRUE(KMatrixInverse(inverse, KMatrixScaling(m, {2, 4, 8})));
    ExpectNear(inverse, KMatrixScaling(expected, {0.5f, 0.25f, 0.125f}), 0.0f);
    ASSERT_TRUE(KMatrixInverse(inverse, KMatrixTranslation(m, {1, -2, 3})));
    ExpectNear(inverse, KMatrixTranslation(expected, {-1, 2, -3}), 0.0f);
    // The result may be the source.
    KMatrixScaling(m, {2, 4, 8});
    ASSERT_TRUE(KMatrixInverse(m, m));
    ExpectNear(m, KMatrixScaling(expected, {0.5f, 0.25f, 0.125f}), 0.0f);
}

TEST(MathMatrix, SingularMatrixHasNoInverseAndLeavesTheResultAlone)
{
    // In the first, row 1 - 2 * row 2 + row 3 is 0. The last holds a NaN, which compares false
    // with everything, so a plain "too small" test would let it pass.
    const KMatrix singular[] = {
        MatrixFromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}),
        MatrixFromRows({{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
        MatrixFromRows({{NAN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
    };
    for (const KMatrix& m : singular) {
        // Filled with known values beforehand, so that even a partly written result is noticed.
        KMatrix result = MatrixFromRows(RowsB);
        EXPECT_FALSE(KMatrixInverse(result, m));
        ExpectNear(result, MatrixFromRows(RowsB), 0.0f);
    }
}
