/*
 * Builds, combines and applies 4x4 matrices. Builders start from a zero or identity matrix and
 * fill in the elements that differ, while products, transposes and inverses are worked out in a
 * local and assigned at the end, so a source may also be the destination. Camera setup runs from
 * KMatrixLookAt, which derives a basis, into KMatrixViewFromBasis, which lays it out as a view
 * matrix. Row and column forms differ only in which index is summed, so nothing in the types stops
 * a caller mixing them. KMatrixRotationQuaternion also writes to its quaternion argument.
 */
#include "math/KMatrix.h"

#include <cmath>

namespace {

// Needed because a default KMatrix is the identity: builders that set only some elements would
// otherwise keep stray ones on the diagonal.
KMatrix Zero()
{
    KMatrix zero;
    for (auto& row : zero.m)
        for (float& element : row)
            element = 0.0f;
    return zero;
}

} // namespace

KMatrix& KMatrixIdentity(KMatrix& result)
{
    // Relies on the member initialisers of KMatrix, which spell out the identity.
    result = KMatrix();
    return result;
}

KMatrix& KMatrixCopy(KMatrix& result, const KMatrix& source)
{
    result = source;
    return result;
}

KMatrix& KMatrixMultiply(KMatrix& result, const KMatrix& a, const KMatrix& b)
{
    // Built in a local so that result may be a or b.
    KMatrix product;
    // Element (r, c) is row r of a against column c of b. With a scale of 2 as a and a translation
    // of 10 along x as b, m[3][0] is 10, so x = 1 becomes 12; swapping the factors would double
    // the offset too and give 22.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                              a.m[r][3] * b.m[3][c];
    result = product;
    return result;
}

// Passes a as both result and left factor, which works only because KMatrixMultiply finishes its
// local product before writing. b may be a as well, which squares it.
KMatrix& KMatrixMultiplyInPlace(KMatrix& a, const KMatrix& b) { return KMatrixMultiply(a, a, b); }

KMatrix& KMatrixTranspose(KMatrix& result, const KMatrix& source)
{
    // A local is needed for transposing in place: writing m[0][1] directly would lose the value
    // m[1][0] still has to receive.
    KMatrix transposed;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            transposed.m[r][c] = source.m[c][r];
    result = transposed;
    return result;
}

bool KMatrixInverse(KMatrix& result, const KMatrix& source)
{
    // Adjugate over determinant, with the 2x2 minors of the top and bottom row
    // pairs shared between the cofactors.
    const float(*m)[4] = source.m;
    // s0 to s5 are the minors of rows 0 and 1 over the column pairs 01, 02, 03, 12, 13, 23; c0 to
    // c5 are those of rows 2 and 3 in the same order. Each s therefore pairs with the c whose
    // index adds up to 5, which covers the other two columns.
    const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];

    // Expansion along the top two rows. For a scaling by (2, 4, 5), s0 is 8 and c5 is 5 while the
    // other products vanish, so det is 40 and n[0][0] becomes 4 * 5 / 40 = 0.5.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero, an infinity or a NaN is refused. A uniform scale of 0.001 has a
    // determinant near 1e-9 and is still inverted, giving 1000 on the diagonal.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const float k = 1.0f / det;

    KMatrix inverse;
    float(*n)[4] = inverse.m;
    // Columns 0 and 1 of the inverse use the bottom minors (c), columns 2 and 3 the top ones (s).
    // The signs alternate like a chessboard, so a changed term must keep its place in that
    // pattern.
    n[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * k;
    n[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * k;
    n[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * k;
    n[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * k;
    n[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * k;
    n[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * k;
    n[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * k;
    n[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * k;
    n[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * k;
    n[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * k;
    n[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * k;
    n[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * k;
    n[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * k;
    n[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * k;
    n[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * k;
    n[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * k;
    result = inverse;
    return true;
}

KVector4& KMatrixTransformRow(KVector4& result, const KVector4& v, const KMatrix& matrix)
{
    const float(*m)[4] = matrix.m;
    // The braces build a whole new vector before the assignment, so result may be the same object
    // as v.
    result = {
        v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
        v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
        v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
        v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3],
    };
    return result;
}

KVector4& KMatrixTransformColumn(KVector4& result, const KMatrix& matrix, const KVector4& v)
{
    const float(*m)[4] = matrix.m;
    result = {
        m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
        m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
        m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
        m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w,
    };
    return result;
}

KVector3 KMatrixTransformPoint(const KVector3& point, const KMatrix& matrix)
{
    KVector4 out;
    // w = 1 lets row 3, the translation, take effect. The resulting w is dropped, so the answer is
    // the complete point only when the matrix's last column is (0, 0, 0, 1); a projection needs
    // KMatrixTransformRow and a divide by the caller.
    KMatrixTransformRow(out, {point.x, point.y, point.z, 1.0f}, matrix);
    return {out.x, out.y, out.z};
}

KMatrix& KMatrixScaling(KMatrix& result, const KVector3& scale)
{
    result = Zero();
    result.m[0][0] = scale.x;
    result.m[1][1] = scale.y;
    result.m[2][2] = scale.z;
    result.m[3][3] = 1.0f;
    return result;
}

KMatrix& KMatrixTranslation(KMatrix& result, const KVector3& offset)
{
    result = KMatrix();
    // Row 3 is multiplied by the vector's w, so points with w = 1 move and directions with w = 0
    // do not.
    result.m[3][0] = offset.x;
    result.m[3][1] = offset.y;
    result.m[3][2] = offset.z;
    return result;
}

KMatrix& KMatrixRotationZColumn(KMatrix& result, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    result = Zero();
    result.m[0][0] = c;
    // The minus sits above the diagonal because this is the column form. At a quarter turn c = 0
    // and s = 1, so (1, 0) goes to (0, 1).
    result.m[0][1] = -s;
    result.m[1][0] = s;
    result.m[1][1] = c;
    result.m[2][2] = 1.0f;
    result.m[3][3] = 1.0f;
    return result;
}

KMatrix& KMatrixRotationAxisColumn(KMatrix& result, const KVector3& axis, float angle)
{
    // The formula below holds only for a unit axis. A zero axis stays zero and leaves cos(angle)
    // on the first three diagonal elements, not the identity.
    const KVector3 u = KNormalized(axis);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    result = Zero();
    // Rodrigues' formula: c on the diagonal, t times the products of the axis components, and s
    // times the cross-product matrix. For the axis (0, 0, 1) it reduces to KMatrixRotationZColumn.
    result.m[0][0] = c + t * u.x * u.x;
    result.m[0][1] = t * u.x * u.y - s * u.z;
    result.m[0][2] = t * u.x * u.z + s * u.y;
    result.m[1][0] = t * u.x * u.y + s * u.z;
    result.m[1][1] = c + t * u.y * u.y;
    result.m[1][2] = t * u.y * u.z - s * u.x;
    result.m[2][0] = t * u.x * u.z - s * u.y;
    result.m[2][1] = t * u.y * u.z + s * u.x;
    result.m[2][2] = c + t * u.z * u.z;
    result.m[3][3] = 1.0f;
    return result;
}

KMatrix& KMatrixRotationQuaternion(KMatrix& result, KQuaternion& rotation)
{
    // q refers to the caller's own quaternion, now normalised. An all-zero one stays zero, and the
    // terms below then give the identity.
    const KQuaternion& q = KQuaternionNormalize(rotation);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    result = Zero();
    // Off-diagonal signs are those of the row form. A quarter turn about z has w = z = 0.7071, so
    // m[0][1] = 1 and m[1][0] = -1, and the row vector (1, 0, 0) goes to (0, 1, 0).
    result.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    result.m[0][1] = 2.0f * x * y + 2.0f * z * w;
    result.m[0][2] = 2.0f * x * z - 2.0f * y * w;
    result.m[1][0] = 2.0f * x * y - 2.0f * z * w;
    result.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    result.m[1][2] = 2.0f * y * z + 2.0f * x * w;
    result.m[2][0] = 2.0f * x * z + 2.0f * y * w;
    result.m[2][1] = 2.0f * y * z - 2.0f * x * w;
    result.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    result.m[3][3] = 1.0f;
    return result;
}

KMatrix& KMatrixPerspective(KMatrix& result, float fovY, float aspect, float nearZ, float farZ,
                            float referenceAspect)
{
    const float tanHalf = std::tan(fovY * 0.5f);
    float xs;
    float ys;
    // Both branches agree when the aspects are equal, so resizing across the reference causes no
    // jump. With tanHalf = 1 and a reference of 1.5, an aspect of 1.5 gives xs = 0.667 and ys = 1;
    // an aspect of 1 keeps xs and lowers ys to 0.667.
    if (referenceAspect <= aspect) {
        ys = 1.0f / tanHalf;
        xs = ys / aspect;
    } else {
        // Narrower than the reference: hold the reference's horizontal view so
        // nothing at the sides is cut off, and open the vertical view instead.
        xs = 1.0f / std::tan(std::atan(tanHalf * referenceAspect));
        ys = xs * aspect;
    }
    result = Zero();
    result.m[0][0] = xs;
    result.m[1][1] = ys;
    // Together with m[3][2] this maps view z = -nearZ to 0 and z = -farZ to farZ. The -1 in
    // m[2][3] makes w equal to -z, so after the divide the far plane lands on 1.
    result.m[2][2] = farZ / (nearZ - farZ);
    result.m[2][3] = -1.0f;
    result.m[3][2] = nearZ * farZ / (nearZ - farZ);
    return result;
}

KMatrix& KMatrixOrthographic(KMatrix& result, float left, float right, float top, float bottom, float nearZ,
                             float farZ)
{
    result = Zero();
    result.m[0][0] = 2.0f / (right - left);
    result.m[1][1] = 2.0f / (top - bottom);
    result.m[2][2] = 1.0f / (nearZ - farZ);
    // Shifts the centre of the box to 0. For left = 0 and right = 800 the scale is 1/400 and the
    // offset -1, so x = 0 maps to -1 and x = 800 to 1.
    result.m[3][0] = (left + right) / (left - right);
    result.m[3][1] = (top + bottom) / (bottom - top);
    result.m[3][2] = nearZ / (nearZ - farZ);
    result.m[3][3] = 1.0f;
    return result;
}

KMatrix& KMatrixViewFromBasis(KMatrix& result, const KVector3& eye, const KVector3& up, const KVector3& left,
                              const KVector3& forward)
{
    const float lefts[3] = {left.x, left.y, left.z};
    const float ups[3] = {up.x, up.y, up.z};
    const float forwards[3] = {forward.x, forward.y, forward.z};
    for (int r = 0; r < 3; ++r) {
        // The basis vectors go into columns, the transpose of the camera's own rotation. That is
        // its inverse only while the basis is orthonormal.
        result.m[r][0] = -lefts[r];
        result.m[r][1] = ups[r];
        result.m[r][2] = -forwards[r];
        result.m[r][3] = 0.0f;
    }
    // Row 3 is minus the eye measured along each view axis. As view x and z are already negated,
    // their dot products stay positive, and the eye itself maps to the origin.
    result.m[3][0] = KDot(left, eye);
    result.m[3][1] = -KDot(up, eye);
    result.m[3][2] = KDot(forward, eye);
    result.m[3][3] = 1.0f;
    return result;
}

KMatrix& KMatrixLookAt(KMatrix& result, const KVector3& eye, const KVector3& target, const KVector3& up)
{
    const KVector3 forward = KNormalized(target - eye);
    // The order of the cross products sets the handedness. Looking along (0, 0, -1) with up (0, 1,
    // 0) gives left = (-1, 0, 0), so view x is (1, 0, 0) and the rotation part is the identity.
    const KVector3 left = KNormalized(KCross(up, forward));
    const KVector3 trueUp = KNormalized(KCross(forward, left));
    return KMatrixViewFromBasis(result, eye, trueUp, left, forward);
}
