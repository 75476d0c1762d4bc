/*
 * Shows a mover one sphere, centred on the transform's position at the time of the call.
 */
#include "entity/KCollisionPoint.h"

#include "entity/KTransformInterface.h"

bool KCollisionPoint::GetShapes(KArray<KCollisionShape>& shapes, KCollisionInterface* mover)
{
    if (!Transform)
        return false;
    float radius = Radius;
    // Radius 2 met by a point of radius 1 gives 3.
    if (mover && mover->IsA(KCollisionPoint::StaticTypeId()))
        radius += static_cast<KCollisionPoint*>(mover)->Radius;
    shapes.Add(KCollisionShape::Sphere(Transform->GetPosition(), radius));
    return true;
}
