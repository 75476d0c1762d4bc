/*
 * Counts itself as one reference on the shared renderable for its lifetime and takes its material
 * unless an override is set.
 */
#include "render/KRenderInstance.h"

KRenderInstance::KRenderInstance(KDrawItem* renderable) : Renderable(renderable)
{
    if (Renderable)
        ++Renderable->ReferenceCount;
}

KRenderInstance::~KRenderInstance()
{
    if (Renderable)
        --Renderable->ReferenceCount;
}

KMaterial* KRenderInstance::GetMaterial()
{
    if (MaterialOverride)
        return MaterialOverride;
    return Renderable ? Renderable->GetMaterial() : nullptr;
}
