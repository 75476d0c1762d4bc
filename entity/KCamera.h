#pragma once
// A camera: where the eye is, where it looks, and the view and projection
// built from that.
//
// Users write the fields and set Dirty; the matrices are rebuilt lazily by
// UpdateMatrices, which everything that reads View or Projection calls first.
// Left and Up are derived: UpdateMatrices rebuilds them from Forward and the
// reference up (or the current up when UseReferenceUp is off).
//
// Conventions: right-handed, +z up by default, row vectors (math/KMath.h).
// FieldOfView is in radians: the vertical field of view, or for an
// orthographic camera the height of the view volume in world units.
#include "math/KMatrix.h"
#include "math/KVector3.h"

constexpr float kDegreesToRadians = 0.017453292f;

class KCamera {
public:
    // Field of view in degrees.
    KCamera(float fovDegrees, float aspect, float nearZ, float farZ);
    virtual ~KCamera() = default;

    void UpdateMatrices();
    // Turns forward about the reference up; positive turns to the left.
    void Yaw(float angle);
    // Turns forward up (positive) or down, stopping MaxPitch from the
    // horizon and never passing over the pole.
    void Pitch(float angle);
    // The point in normalised device coordinates: x and y from -1 to 1, y up.
    KVector3 Project(const KVector3& point);

    KVector3 Eye{0.0f, 0.0f, 0.0f};
    KVector3 Forward{1.0f, 0.0f, 0.0f};
    KVector3 Left{0.0f, 1.0f, 0.0f};
    KVector3 Up{0.0f, 0.0f, 1.0f};
    KMatrix View;
    KMatrix Projection;
    float FieldOfView;
    float Aspect;
    float Near;
    float Far;
    // Negative: the vertical field of view is always the one kept.
    float ReferenceAspect = -1.0f;
    bool Orthographic = false;
    bool UseReferenceUp = true;
    float MaxPitch = 89.0f * kDegreesToRadians;
    bool Dirty = true;
    KVector3 ReferenceUp{0.0f, 0.0f, 1.0f};

private:
    const KVector3& TurnAxis() const { return UseReferenceUp ? ReferenceUp : Up; }
    bool IsPitchOutOfRange(const KVector3& turned, const KVector3& axis) const;
};
