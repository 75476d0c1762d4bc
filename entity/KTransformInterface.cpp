/*
 * Answers from the simulated Current state, so collision does not see the blended pose used for
 * drawing.
 */
#include "entity/KTransformInterface.h"

#include "entity/KSpatialComponent.h"

KVector3 KTransformInterface::GetPosition() const { return Spatial.Current.Position; }
KQuaternion KTransformInterface::GetOrientation() const { return Spatial.Current.Orientation; }
KVector3 KTransformInterface::GetScale() const { return Spatial.Current.Scale; }
