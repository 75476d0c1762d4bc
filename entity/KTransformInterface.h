#pragma once
// How a collision object reaches the spatial component it is attached to: the
// current position, orientation and scale, and the component itself (and
// through it the entity). Embedded in KSpatialComponent; never owned apart.
#include "math/KQuaternion.h"
#include "math/KVector3.h"

class KSpatialComponent;

class KTransformInterface {
public:
    explicit KTransformInterface(KSpatialComponent& owner) : Spatial(owner) {}
    virtual ~KTransformInterface() = default;
    KTransformInterface(const KTransformInterface&) = delete;
    KTransformInterface& operator=(const KTransformInterface&) = delete;

    virtual KVector3 GetPosition() const;
    virtual KQuaternion GetOrientation() const;
    virtual KVector3 GetScale() const;
    virtual KSpatialComponent* GetOwner() const { return &Spatial; }

private:
    KSpatialComponent& Spatial;
};
