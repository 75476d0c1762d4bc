#pragma once
// A 4x4 float matrix, row-major (m[r][c] is element 4r + c), for row vectors:
// p' = p * M. See math/KMath.h for the conventions. Every builder writes all 16
// elements of its result and returns it; the result may alias an input.
#include "math/KQuaternion.h"
#include "math/KVector3.h"
#include "math/KVector4.h"

struct KMatrix {
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

    // The 16 floats in upload order.
    const float* Data() const { return &m[0][0]; }
    float* Data() { return &m[0][0]; }
};
static_assert(sizeof(KMatrix) == 16 * sizeof(float), "KMatrix is sixteen packed floats");

KMatrix& KMatrixIdentity(KMatrix& result);
KMatrix& KMatrixCopy(KMatrix& result, const KMatrix& source);
// result = a * b: a acts first on a row vector.
KMatrix& KMatrixMultiply(KMatrix& result, const KMatrix& a, const KMatrix& b);
// a = a * b.
KMatrix& KMatrixMultiplyInPlace(KMatrix& a, const KMatrix& b);
KMatrix& KMatrixTranspose(KMatrix& result, const KMatrix& source);
// General inverse by cofactors. Returns false and leaves result untouched when
// the matrix is singular (determinant 0 or not finite).
bool KMatrixInverse(KMatrix& result, const KMatrix& source);

// Row form: result = v * M.
KVector4& KMatrixTransformRow(KVector4& result, const KVector4& v, const KMatrix& matrix);
// Column form: result_i = sum over j of m[i][j] * v_j, i.e. M * v.
KVector4& KMatrixTransformColumn(KVector4& result, const KMatrix& matrix, const KVector4& v);
// The point (p, 1) through M, without the divide by w.
KVector3 KMatrixTransformPoint(const KVector3& point, const KMatrix& matrix);

KMatrix& KMatrixScaling(KMatrix& result, const KVector3& scale);
KMatrix& KMatrixTranslation(KMatrix& result, const KVector3& offset);
// Column form: turns (x, y) counter-clockwise by angle for v' = M * v.
KMatrix& KMatrixRotationZColumn(KMatrix& result, float angle);
// Column form: right-handed turn by angle about axis for v' = M * v. The axis
// is normalised first.
KMatrix& KMatrixRotationAxisColumn(KMatrix& result, const KVector3& axis, float angle);
// Row form of the quaternion's turn. Normalises the caller's quaternion in
// place first, so an orientation that drifted off unit length is repaired.
KMatrix& KMatrixRotationQuaternion(KMatrix& result, KQuaternion& rotation);

// Right-handed perspective into clip depth 0..w. fovY is the vertical field of
// view at referenceAspect or wider; on a narrower screen the horizontal field
// of view of referenceAspect is kept and the vertical one grows instead.
// nearZ must differ from farZ.
KMatrix& KMatrixPerspective(KMatrix& result, float fovY, float aspect, float nearZ, float farZ,
                            float referenceAspect);
// Right-handed orthographic projection into clip depth 0..1 (top before
// bottom). left != right, top != bottom, nearZ != farZ.
KMatrix& KMatrixOrthographic(KMatrix& result, float left, float right, float top, float bottom, float nearZ,
                             float farZ);
// View matrix from an orthonormal camera basis: view x is -left (right), view y
// is up and the camera looks along view -z, which is forward.
KMatrix& KMatrixViewFromBasis(KMatrix& result, const KVector3& eye, const KVector3& up, const KVector3& left,
                              const KVector3& forward);
// View looking from eye at target, with up as the reference up. Builds the basis
// as the camera does (left = up x forward, up = forward x left) and hands it to
// KMatrixViewFromBasis. eye must differ from target and up must not be parallel
// to the line of sight.
KMatrix& KMatrixLookAt(KMatrix& result, const KVector3& eye, const KVector3& target, const KVector3& up);
