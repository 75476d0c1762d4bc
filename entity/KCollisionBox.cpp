/*
 * Builds the outline afresh on each call from the transform's current position, so it follows the
 * entity; without a transform nothing is added.
 */
#include "entity/KCollisionBox.h"

#include "entity/KCollisionPoint.h"
#include "entity/KTransformInterface.h"

bool KCollisionBox::GetShapes(KArray<KCollisionShape>& shapes, KCollisionInterface* mover)
{
    if (!Transform)
        return false;
    float grow = 0.0f;
    if (mover && mover->IsA(KCollisionPoint::StaticTypeId()))
        grow = static_cast<KCollisionPoint*>(mover)->Radius;
    const KVector3 c = Transform->GetPosition();
    const float w = HalfWidth + grow, h = HalfHeight + grow;
    const KVector3 corners[4] = {
        {c.x - w, c.y - h, c.z}, {c.x + w, c.y - h, c.z}, {c.x + w, c.y + h, c.z}, {c.x - w, c.y + h, c.z}};
    // The remainder closes the outline: for i = 3, (3 + 1) % 4 = 0 joins the last corner to the
    // first.
    for (int i = 0; i < 4; ++i)
        shapes.Add(KCollisionShape::WallSegment(corners[i], corners[(i + 1) % 4]));
    return true;
}
