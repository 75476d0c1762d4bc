/*
 * Creates render instances, hands them to the renderer and keeps their pointers, so that they can
 * be hidden or deleted together.
 */
#include "entity/KRenderableComponent.h"

#include "render/KRenderInstance.h"
#include "render/KRenderer.h"

KRenderInstance* KRenderableComponent::AddInstance(KDrawItem* renderable, KParamSource* source, KNameId group)
{
    auto* instance = new KRenderInstance(renderable);
    instance->Delegate = source;
    KRenderer::Instance().AddItem(instance, group);
    Instances.Add(instance);
    return instance;
}

void KRenderableComponent::DestroyInstances(KNameId group)
{
    // At teardown the renderer may be gone already, and its groups with it.
    bool groupsExist = KRenderer::Exists();
    for (int i = 0; i < Instances.Count(); ++i) {
        KRenderInstance* instance = Instances[i];
        // The slot is nulled before the delete, so the list never points at a freed instance;
        // SetVisible skips null slots.
        Instances[i] = nullptr;
        if (groupsExist)
            KRenderer::Instance().RemoveItem(instance, group);
        delete instance;
    }
    Instances.Clear();
}

void KRenderableComponent::SetVisible(bool on)
{
    for (KRenderInstance* instance : Instances)
        if (instance)
            instance->Visible = on;
}
