/*
 * Moves a draw item between the renderer's groups, always removing it under the old name before
 * the stored name is overwritten.
 */
#include "render/scene/KGroupMove.h"

#include "render/KRenderer.h"

void KMoveToGroup(KDrawItem& item, KNameId& groupName, KNameId newGroup)
{
    KRenderer& renderer = KRenderer::Instance();
    renderer.RemoveItem(&item, groupName);
    if (newGroup == KNullName())
        return;
    groupName = newGroup;
    renderer.AddItem(&item, newGroup);
}

void KLeaveGroup(KDrawItem& item, KNameId groupName)
{
    if (KRenderer::Exists())
        KRenderer::Instance().RemoveItem(&item, groupName);
}
