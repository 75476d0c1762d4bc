#pragma once
// The render instances an entity is drawn with, one per object group.
//
// Each instance's delegate is the entity's parameter source. The component
// holds the list; the entity class removes the instances from their groups
// and deletes them in its destructor (DestroyInstances), before its parameter
// source goes away. The component's own destructor frees only the list.
#include "base/KArray.h"
#include "content/KNameTable.h"
#include "entity/KComponent.h"

class KDrawItem;
class KParamSource;
class KRenderInstance;

class KRenderableComponent : public KComponent {
    KILN_TYPE_RECORD(KRenderableComponent, KComponent, KRTTIBase)

    // A new instance of the shared renderable, filled by source, added to the
    // named group and to this list.
    KRenderInstance* AddInstance(KDrawItem* renderable, KParamSource* source, KNameId group);
    // Removes every instance from the named group (where it is a member),
    // deletes it and empties the list.
    void DestroyInstances(KNameId group);
    void SetVisible(bool on);

    KArray<KRenderInstance*> Instances;
};
