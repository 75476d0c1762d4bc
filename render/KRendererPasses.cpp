// The renderer's passes and groups, and the drawing of one frame through them.
//
// Per frame the renderer tracks what is bound (targets, viewport, effect,
// technique, last material, last renderable) and touches the device only when
// something changed: targets are rebound per changed slot, clears happen when
// the targets change or for the first pass, the viewport is set when the
// targets or its fractions change, one technique begins per run of items
// sharing it, material-scope parameters are filled once per material change,
// renderable-scope once per renderable change, instance-scope per item.
#include "render/KRenderer.h"
#include "core/KProfiler.h"

#include "math/KScalar.h"
#include "render/KDrawOrderHook.h"
#include "render/KDrawSort.h"
#include "render/effects/KMaterial.h"
#include "render/KRenderInstance.h"
#include "render/resources/KTextureRegistry.h"
#include "render/effects/KShader.h"

#include <algorithm>
#include <cmath>
#include <functional>

struct KRenderer::PassFrame {
    // Bound refers to the renderer's FrameBoundTargets, so its storage survives the frame.
    // Clearing it makes the first pass compare against an empty list, which stands for the default
    // target that RenderPasses binds at the start.
    explicit PassFrame(std::vector<KRenderTargetDesc*>& bound) : Bound(bound) { Bound.clear(); }
    std::vector<KRenderTargetDesc*>& Bound;
    float Viewport[6] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    KShader* Shader = nullptr;
    KTechnique* Technique = nullptr;
    KMaterial* LastMaterial = nullptr;
    KDrawItem* LastRenderable = nullptr;
};

namespace {

// An item without a material, or whose material has no technique for this pass, gets a null
// Binding; DrawGroup sorts it with the rest and then skips it.
KPassDrawEntry Bind(KDrawItem* item, KNameId passName)
{
    KMaterial* material = item->GetMaterial();
    KTechnique* binding = material ? material->GetTechniqueForPass(passName) : nullptr;
    return {item,
            binding,
            {binding ? binding->Shader : nullptr, binding, material, item->GetRenderable(), item->GetInstance()}};
}

// The first key that differs decides, by address.
bool DrawsBefore(const KPassDrawEntry& a, const KPassDrawEntry& b)
{
    // Shader and technique come first, so items sharing a technique end up next to each other,
    // which is what lets DrawGroup draw them as one run. std::less is used because plain < on
    // unrelated pointers has no guaranteed order.
    for (int i = 0; i < 5; ++i) {
        if (a.Keys[i] != b.Keys[i])
            return std::less<const void*>()(a.Keys[i], b.Keys[i]);
    }
    return false;
}

void FillList(const std::vector<std::unique_ptr<KShaderParam>>& list, KParamSource* source, KNameId passName)
{
    for (const auto& param : list)
        if (source->FillParameter(*param, passName, source))
            param->Apply();
}

// The sort's order as positions before it, for the hook; the hook's order,
// when it gives another, in its place.
template <typename Before>
void FollowDrawOrderHook(const Before& before, std::vector<KPassDrawEntry>& items)
{
    const KDrawOrderHook hook = KGetDrawOrderHook();
    if (!hook)
        return;
    // Kept between calls to reuse their storage, which also means this function must not be
    // entered again from within the hook.
    static std::vector<std::pair<const KDrawItem*, int32_t>> where;
    static std::vector<int32_t> order, taken;
    static std::vector<KPassDrawEntry> byPosition;
    where.clear();
    for (int32_t i = 0; i < int32_t(items.size()); ++i)
        where.emplace_back(before[size_t(i)], i);
    // Sorted by item address and then by position, so that each sorted item can find its old
    // position by binary search.
    std::sort(where.begin(), where.end(), [](const auto& a, const auto& b) {
        return std::less<const KDrawItem*>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    order.assign(items.size(), 0);
    byPosition.assign(items.begin(), items.end());
    for (size_t i = 0; i < items.size(); ++i) {
        auto at = std::lower_bound(where.begin(), where.end(), std::make_pair(items[i].Item, int32_t(-1)),
                                   [](const auto& a, const auto& b) {
                                       return std::less<const KDrawItem*>()(a.first, b.first) ||
                                              (a.first == b.first && a.second < b.second);
                                   });
        // An item twice in a group: each copy takes the next position left.
        while (at != where.end() && at->first == items[i].Item && at->second < 0)
            ++at;
        // An item missing from the list before the sort ends the whole attempt, leaving the sorted
        // order as it was.
        if (at == where.end() || at->first != items[i].Item)
            return;
        order[i] = at->second;
        byPosition[size_t(at->second)] = items[i];
        // Marks the position as taken by making it negative: 0 becomes -1 and 2 becomes -3. The
        // extra -1 is needed because 0 negated would still look free.
        at->second = -1 - at->second;
    }
    taken = order;
    // The hook sees, for each draw slot, the item's position before the sort. If A, B, C was
    // sorted to C, A, B, it gets 2, 0, 1; answering 0, 1, 2 draws them as A, B, C again.
    hook(order);
    // An unchanged answer or one of another length keeps the sort's order.
    if (order == taken || order.size() != items.size())
        return;
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = byPosition[size_t(order[i])];
}

bool IsDrawable(KDrawItem* item)
{
    KDrawItem* renderable = item->GetRenderable();
    KRenderInstance* instance = item->GetInstance();
    return item->Enabled && renderable && renderable->Enabled && (!instance || instance->Visible);
}

void ToRgba(uint32_t argb, float rgba[4])
{
    // 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.502.
    rgba[0] = float((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = float(argb & 0xFF) / 255.0f;
    rgba[3] = float((argb >> 24) & 0xFF) / 255.0f;
}

} // namespace

KRenderPass* KRenderer::CreatePass(KNameId name)
{
    if (KRenderPass* existing = FindPass(name))
        return existing;
    // Held through unique_ptr, so the pointers handed out stay valid when the vector grows.
    // ClearAllPasses ends their life.
    Passes.push_back(std::make_unique<KRenderPass>());
    Passes.back()->Name = name;
    return Passes.back().get();
}

KRenderPass* KRenderer::FindPass(KNameId name) const
{
    for (const auto& pass : Passes)
        if (pass->Name == name)
            return pass.get();
    return nullptr;
}

KRenderGroup* KRenderer::CreateGroup(KNameId name)
{
    if (KRenderGroup* existing = FindGroup(name))
        return existing;
    Groups.push_back(std::make_unique<KRenderGroup>());
    Groups.back()->Name = name;
    return Groups.back().get();
}

KRenderGroup* KRenderer::FindGroup(KNameId name) const
{
    for (const auto& group : Groups)
        if (group->Name == name)
            return group.get();
    return nullptr;
}

int32_t KRenderer::AttachGroup(KRenderPass& pass, KRenderGroup& group)
{
    auto found = std::find(pass.Groups.begin(), pass.Groups.end(), &group);
    // A group already attached keeps its place, so repeated calls return the same index and the
    // pass draws it once.
    if (found != pass.Groups.end())
        return int32_t(found - pass.Groups.begin());
    pass.Groups.push_back(&group);
    return int32_t(pass.Groups.size() - 1);
}

void KRenderer::AddItem(KDrawItem* item, KNameId groupName)
{
    KRenderGroup* group = FindGroup(groupName);
    // An unknown group is ignored rather than created, so CreateGroup must come first.
    if (group && item && std::find(group->Items.begin(), group->Items.end(), item) == group->Items.end())
        group->Items.push_back(item);
}

void KRenderer::RemoveItem(KDrawItem* item, KNameId groupName)
{
    KRenderGroup* group = FindGroup(groupName);
    if (!group)
        return;
    auto found = std::find(group->Items.begin(), group->Items.end(), item);
    if (found != group->Items.end())
        group->Items.erase(found);
}

void KRenderer::AppendTarget(KRenderPass& pass, KRenderTargetDesc* target) { pass.Targets.push_back(target); }

void KRenderer::ClearAllPasses()
{
    Passes.clear();
    // FinalPass points into Passes and the timings are by pass index, so none of them may outlive
    // the passes.
    FinalPass = nullptr;
    PassTimes.clear();
    PassTimerPending.clear();
}
// Passes hold plain pointers to these groups, so a pass that lists one must be cleared too before
// the next frame.
void KRenderer::ClearAllGroups() { Groups.clear(); }

void KRenderer::BindNamedTexture(int32_t unit, KNameId texture, const KGpuSampler& sampler)
{
    if (!DeviceReady)
        return;
    KTexture* found = texture != KNullName() && KTextureRegistry::Exists() ? KTextureRegistry::Instance().Find(texture)
                                                                          : nullptr;
    if (found)
        found->Bind(*Device, unit, sampler);
    else
        Device->BindTexture(unit, nullptr, sampler);
}

void KRenderer::RenderPasses()
{
    if (Passes.empty()) {
        // No passes: the frame is the back buffer cleared to opaque black.
        static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        BindBackBuffer();
        Clear(black, true);
        return;
    }
    // Reads the old timers and sizes PassTimerPending before the loop below marks passes and
    // starts their timers again.
    if (TimePasses)
        CollectPassTimes();
    PassFrame frame(FrameBoundTargets);
    if (DefaultTarget && DefaultTarget->Target)
        BindTarget(*DefaultTarget, 0);
    else
        BindBackBuffer();
    // The frame starts on the whole of slot 0, whatever the last frame left.
    if (KGpuTarget* start = SlotZeroSurface(KRenderPass()))
        Device->SetViewport(0, 0, start->Width, start->Height, 0.0f, 1.0f);
    for (size_t i = 0; i < Passes.size(); ++i) {
        KRenderPass& pass = *Passes[i];
        if (!pass.Enabled)
            continue;
        if (TimePasses) {
            Device->BeginTimer(int32_t(i));
            PassTimerPending[i] = true;
        }
        bool changed = BindPassTargets(pass, frame);
        // With an empty target list the first pass counts as unchanged, because Bound starts
        // empty, so the index test is what gives it its clear. A later pass onto the same targets
        // draws over what is there.
        if (changed || i == 0) {
            ClearPass(pass);
            frame.Bound = pass.Targets;
        }
        SetPassViewport(pass, frame, changed);
        for (KRenderGroup* group : pass.Groups)
            if (group->Enabled)
                DrawGroup(pass, *group, frame);
        // The pass has just drawn into its targets, so their smaller mipmap levels no longer match
        // the top one.
        InvalidateTargetMipmaps(pass);
        if (TimePasses)
            Device->EndTimer();
    }
    EffectPassCount = 0;
}

// The previous frame's timers: each result is taken once, so a pass switched
// off since keeps its last time without counting it again.
void KRenderer::CollectPassTimes()
{
    PassTimes.resize(Passes.size());
    PassTimerPending.resize(Passes.size(), false);
    for (size_t i = 0; i < Passes.size(); ++i) {
        double ms = 0.0;
        if (!PassTimerPending[i] || !Device->ReadTimer(int32_t(i), ms))
            continue;
        PassTimerPending[i] = false;
        PassTimes[i].LastMs = float(ms);
        PassTimes[i].TotalMs += ms;
        ++PassTimes[i].Frames;
    }
}

bool KRenderer::BindPassTargets(const KRenderPass& pass, PassFrame& frame)
{
    const size_t count = pass.Targets.size();
    const size_t bound = frame.Bound.size();
    bool changed = count != bound;
    for (size_t j = 0; !changed && j < count; ++j)
        changed = pass.Targets[j] != frame.Bound[j];
    if (!changed)
        return false;
    // A texture the previous pass sampled may be a target of this one, and GL leaves reading a
    // texture while drawing into it undefined.
    Device->UnbindTextures();
    // Covers the longer of the two lists. Going from three targets to one, slot 0 is rebound if it
    // differs and slots 1 and 2 are unbound.
    for (size_t j = 0; j < std::max(count, bound); ++j) {
        if (j < count && (j >= bound || pass.Targets[j] != frame.Bound[j])) {
            KRenderTargetDesc* target = pass.Targets[j];
            if (target)
                BindTarget(*target, int32_t(j));
            else if (j == 0)
                BindBackBuffer();
        } else if (j >= count) {
            if (j == 0) {
                if (DefaultTarget && DefaultTarget->Target)
                    BindTarget(*DefaultTarget, 0);
                else
                    BindBackBuffer();
            } else if (j < size_t(kMaxSlots) && BoundTargets[j]) {
                Device->BindTarget(int32_t(j), nullptr);
                BoundTargets[j] = nullptr;
            }
        }
    }
    return true;
}

void KRenderer::ClearPass(const KRenderPass& pass)
{
    float rgba[4];
    ToRgba(pass.ClearColor, rgba);
    static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (pass.ClearColorOn && pass.ClearDepthOn)
        Device->Clear(true, rgba, true, pass.ClearDepth, false, 0);
    else if (pass.ClearColorOn)
        Device->Clear(true, rgba, false, 1.0f, false, 0);
    else if (pass.ClearDepthOn)
        Device->Clear(false, black, true, pass.ClearDepth, false, 0);
}

KGpuTarget* KRenderer::SlotZeroSurface(const KRenderPass& pass) const
{
    // Mirrors what BindPassTargets binds to slot 0: a null entry is the back buffer, an empty list
    // the default target, or the back buffer if that has no GPU target.
    if (!pass.Targets.empty())
        return pass.Targets[0] ? pass.Targets[0]->Target.get() : SavedBackBuffer;
    return DefaultTarget && DefaultTarget->Target ? DefaultTarget->Target.get() : SavedBackBuffer;
}

void KRenderer::SetPassViewport(const KRenderPass& pass, PassFrame& frame, bool targetsChanged)
{
    const float wanted[6] = {pass.ViewportX,     pass.ViewportY, pass.ViewportWidth,
                             pass.ViewportHeight, pass.MinDepth,  pass.MaxDepth};
    bool same = true;
    for (int i = 0; same && i < 6; ++i)
        same = KApproxEqual(wanted[i], frame.Viewport[i], 0.00001f);
    // Equal fractions are not enough: 0.5 of a 1024 wide target is 512 pixels, of a 256 wide one
    // 128, so a target change sets the viewport again.
    if (same && !targetsChanged)
        return;
    KGpuTarget* surface = SlotZeroSurface(pass);
    // Without a surface the sizes are zero. Adding 0.5 before truncating rounds to the nearest
    // pixel: half of 1025 is 512.5, which becomes 513.
    const float w = surface ? float(surface->Width) : 0.0f;
    const float h = surface ? float(surface->Height) : 0.0f;
    // The content draws with a collapsed depth range (both ends at the pass's
    // minimum) and relies on the less-or-equal test to keep later draws.
    Device->SetViewport(int32_t(std::trunc(w * pass.ViewportX + 0.5f)), int32_t(std::trunc(h * pass.ViewportY + 0.5f)),
                        int32_t(std::trunc(w * pass.ViewportWidth + 0.5f)),
                        int32_t(std::trunc(h * pass.ViewportHeight + 0.5f)), pass.MinDepth, pass.MinDepth);
    std::copy(wanted, wanted + 6, frame.Viewport);
}

void KRenderer::DrawGroup(const KRenderPass& pass, KRenderGroup& group, PassFrame& frame)
{
    std::vector<KPassDrawEntry>& items = SortScratch;
    {
        static const KNameId kDrawItems = KName("DrawItems");
        KProfileScope profile(kDrawItems);
        items.clear();
        for (KDrawItem* item : group.Items)
            items.push_back(Bind(item, pass.Name));
        KDrawSort(items.data(), int(items.size()), DrawsBefore);
        if (items.size() >= 2) {
            KPlatform::RandCheckpoint();
            // Must run before the group is rewritten below, because group.Items still holds the
            // order before the sort, which the hook's positions refer to.
            FollowDrawOrderHook(group.Items, items);
        }
        // The group keeps the sorted order, as it would after an in-place sort.
        for (size_t i = 0; i < items.size(); ++i)
            group.Items[i] = items[i].Item;
    }

    size_t start = 0;
    while (start < items.size()) {
        KTechnique* binding = items[start].Binding;
        size_t end = start + 1;
        // A run is only what lies side by side. Techniques A, A, B make two runs; if the hook
        // reorders them to A, B, A there are three.
        while (end < items.size() && items[end].Binding == binding)
            ++end;
        if (binding && binding->Shader && binding->Shader->HasEffect()) {
            if (binding->Shader != frame.Shader) {
                frame.Shader = binding->Shader;
                SetCurrentEffect(frame.Shader);
                // Parameters are filled into the effect, so a new shader has to be filled again
                // even when the material and renderable stay the same.
                frame.Technique = nullptr;
                frame.LastMaterial = nullptr;
                frame.LastRenderable = nullptr;
                EffectPassCount = 0;
            }
            if (binding != frame.Technique) {
                frame.Technique = binding;
                EffectPassCount = int32_t(binding->Passes.size());
            }
            // The group holds the sorted order, so the run is a slice of it.
            DrawRun(pass, group.Items.data() + start, end - start, frame);
        }
        // Items without a technique for this pass cannot be drawn; they are skipped.
        start = end;
    }
}

// Goes through the whole run once per effect pass: two passes and three items give items 1, 2, 3
// with pass 0, then 1, 2, 3 with pass 1. The items are read straight from the group's vector, so a
// Draw call must not add to or remove from that group.
void KRenderer::DrawRun(const KRenderPass& pass, KDrawItem* const* items, size_t count, PassFrame& frame)
{
    KShader& shader = *frame.Shader;
    for (int32_t k = 0; k < EffectPassCount; ++k) {
        shader.BeginPass(*frame.Technique, k);
        for (size_t i = 0; i < count; ++i) {
            KDrawItem* item = items[i];
            // Checked at drawing time, so a disabled or hidden item still takes part in the sort.
            if (!IsDrawable(item))
                continue;
            KMaterial* material = item->GetMaterial();
            KDrawItem* renderable = item->GetRenderable();
            KRenderInstance* instance = item->GetInstance();
            if (material != frame.LastMaterial) {
                frame.LastMaterial = material;
                FillList(shader.GetMaterialParams(), material, pass.Name);
            }
            if (renderable != frame.LastRenderable) {
                frame.LastRenderable = renderable;
                FillList(shader.GetRenderableParams(), renderable, pass.Name);
            }
            // Filled for each item drawn; without an instance the renderable supplies the values
            // itself.
            if (!shader.GetInstanceParams().empty())
                FillList(shader.GetInstanceParams(), instance ? static_cast<KParamSource*>(instance) : renderable,
                         pass.Name);
            renderable->Draw(*this, instance);
        }
    }
}

void KRenderer::InvalidateTargetMipmaps(const KRenderPass& pass)
{
    for (KRenderTargetDesc* target : pass.Targets)
        if (target && target->AutoMipmaps && target->Target)
            Device->InvalidateMipmaps(*target->Target);
}
