// The engine's passes and groups, and the final pass's viewport.
#include "core/KApplication.h"

#include "math/KColor.h"
#include "render/KFinalPassLayout.h"
#include "render/KRenderer.h"

// Sets up what the renderer draws through: passes, object groups, and the links between them, all
// found by name. StartSession runs the four creation steps in the order they stand here, since
// attaching looks up what the earlier steps created. The final pass also carries a clear colour
// and a viewport, and the viewport can be recomputed later without building the pass again.
void KApplication::CreateRenderPasses()
{
    KRenderer& renderer = KRenderer::Instance();
    renderer.CreatePass(KName(GetDefaultPassName()));
    renderer.CreatePass(KName(GetHudPassName()));
}

void KApplication::CreateFinalPass()
{
    KRenderPass* pass = KRenderer::Instance().CreatePass(KName(GetFinalPassName()));
    KRenderer::Instance().SetFinalPass(pass);
    pass->ClearColorOn = true;
    pass->ClearColor = KPackColor(KColor{BackgroundColor[0], BackgroundColor[1], BackgroundColor[2], BackgroundColor[3]});
    // Needs the pass to be created already, because the update finds it by name.
    UpdateFinalPassViewport();
}

void KApplication::CreateObjectGroups()
{
    const char* groups[] = {GetDefaultGroupName(),       GetDefaultAlphaGroupName(),    GetHudGroupName(),
                            GetHudGlyphGroupName(),      GetMenuBackdropGroupName(),    GetConsoleBackdropGroupName(),
                            GetConsoleGroupName(),       GetFinalGroupName()};
    for (const char* group : groups)
        KRenderer::Instance().CreateGroup(KName(group));
}

void KApplication::AttachGroupsToPasses()
{
    KRenderer& renderer = KRenderer::Instance();
    auto attach = [&renderer](const char* passName, std::initializer_list<const char*> groupNames) {
        KRenderPass* pass = renderer.FindPass(KName(passName));
        for (const char* groupName : groupNames) {
            KRenderGroup* group = renderer.FindGroup(KName(groupName));
            // A name with no pass or group behind it is skipped without a message, so a misspelt
            // or late-created group simply stays unattached.
            if (pass && group)
                renderer.AttachGroup(*pass, *group);
        }
    };
    // The three calls place two, five and one groups: the eight of CreateObjectGroups, each in one
    // pass. A new group needs an entry in both places.
    attach(GetDefaultPassName(), {GetDefaultGroupName(), GetDefaultAlphaGroupName()});
    attach(GetHudPassName(), {GetMenuBackdropGroupName(), GetHudGroupName(), GetHudGlyphGroupName(),
                              GetConsoleBackdropGroupName(), GetConsoleGroupName()});
    attach(GetFinalPassName(), {GetFinalGroupName()});
}

void KApplication::UpdateFinalPassViewport()
{
    // A call before the renderer or the final pass exists does nothing.
    KRenderPass* pass = KRenderer::Exists() ? KRenderer::Instance().FindPass(KName(GetFinalPassName())) : nullptr;
    if (!pass)
        return;
    // Computed from the present settings and sizes and then copied, so the pass keeps its old
    // rectangle until this runs again after a change.
    KViewportFractions viewport =
        KComputeFinalViewport(FixedAspectRatio, VirtualAspect, Tate, ActualWidth, ActualHeight);
    pass->ViewportX = viewport.X;
    pass->ViewportY = viewport.Y;
    pass->ViewportWidth = viewport.Width;
    pass->ViewportHeight = viewport.Height;
}
