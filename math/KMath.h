#pragma once
// Math: the small value types every other subsystem passes around (KVector3,
// KVector4, KColor, KQuaternion, KMatrix), the free functions that build and
// combine them, a few scalar helpers and KFractalNoise, the seeded 1-D noise
// gameplay uses for smooth random motion.
//
// Conventions every caller relies on:
// - Single-precision floats throughout, angles in radians. The build turns off
//   FMA contraction and fast-math, so a formula gives the same bits on every CPU;
//   keep float fields and `f` literals when adding code here.
// - Row vectors: a point p = (x, y, z, 1) is transformed as p' = p * M, and a
//   translation lives in row 3. Products therefore read left to right in the
//   order they act: world = Scale * Rotation * Translation, the matrix a vertex
//   shader gets is World * View * Projection.
// - KMatrix is row-major: m[r][c] is element 4r + c of the 16 floats.
// - Right-handed coordinates. In view space the camera looks along -z, and the
//   projections map view depth to clip z in 0..w: the near plane lands on 0 and
//   the far plane on w.
// - Exceptions to the row form, kept because their callers use them that way:
//   KMatrixRotationZColumn, KMatrixRotationAxisColumn and KMatrixTransformColumn
//   are written for column vectors (v' = M * v). Never mix them into row-vector
//   products; the transpose of one is the row-vector form of the same turn.
// - Matrix builders write every element of a caller-supplied result and return
//   it. The result may be one of the inputs.
// - Nothing here allocates or reports errors. Degenerate input follows IEEE
//   arithmetic, except that zero-length vectors and quaternions normalise to
//   zero rather than to NaN.
// - Randomness (KRandomUnitVector, the noise tables) comes from the platform's
//   15-bit generator, KPlatform::Rand/Srand. Seeding a noise generator reseeds
//   that process-wide generator, so later draws elsewhere depend on it.
#include "math/KColor.h"
#include "math/KFractalNoise.h"
#include "math/KMatrix.h"
#include "math/KQuaternion.h"
#include "math/KVector3.h"
#include "math/KVector4.h"
#include "math/KScalar.h"
