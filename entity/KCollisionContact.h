#pragma once
// One entry of a sweep's contact list: what was run into, where the mover's
// reference point stops, the surface normal there (pointing toward the mover)
// and the share of the sub-move travelled. The list ends with one entry whose
// Other is null, whose Point is where the whole move settled and whose
// Fraction is +infinity.
//
// Other is null too when the object that was hit left the registry while the
// contacts were being answered (a callback deleted it).
#include "math/KVector3.h"

class KCollisionInterface;

struct KCollisionContact {
    KCollisionInterface* Other = nullptr;
    KVector3 Point;
    KVector3 Normal;
    float Fraction = 0.0f;
};
