#pragma once
// Which camera the entity is drawn with. The camera belongs to whoever made it
// (the application's scene camera, usually); the component only points at it.
#include "entity/KComponent.h"

class KCamera;

class KCameraComponent : public KComponent {
    KILN_TYPE_RECORD(KCameraComponent, KComponent, KRTTIBase)

    KCamera* Camera = nullptr;
};
