/*
 * Keeps the groups, their controls and bindings, and answers queries about a control's value.
 * Everything is found by a linear search on names, and an unknown name gives null, zero, false or
 * an empty name instead of an error. Groups must be added before their controls and sticks.
 * Presses and releases are edges, found by comparing previousValue and value with the caller's
 * threshold.
 */
#include "input/KControlMgr.h"

#include <algorithm>

namespace {

KControlMgr* g_ControlMgr = nullptr;

int SignClass(float scale) { return scale > 0.0f ? 1 : (scale < 0.0f ? -1 : 0); }

} // namespace

bool KSameInput(const KBinding& x, const KBinding& y)
{
    if (x.kind != y.kind)
        return false;
    if (x.kind == KBindButton)
        return x.a == y.a && x.b == y.b;
    if (x.kind == KBindAxis)
        return x.a == y.a && SignClass(x.Scale()) == SignClass(y.Scale());
    // For any other kind a and b are ignored, as KBindingIndex::KeyOf does; the two must agree.
    return true;
}

KControlMgr& KControlMgr::Instance()
{
    if (!g_ControlMgr)
        g_ControlMgr = new KControlMgr();
    return *g_ControlMgr;
}

bool KControlMgr::Exists() { return g_ControlMgr != nullptr; }

void KControlMgr::Destroy()
{
    delete g_ControlMgr;
    // Null again, so the next Instance makes a new, empty manager; references to the old one are
    // no longer valid.
    g_ControlMgr = nullptr;
}

// Returns null for a name already in use. The pointer is good only until the next AddGroup, which
// may move the groups.
KControlGroup* KControlMgr::AddGroup(KNameId name, bool rebindable, bool engineFrame)
{
    if (FindGroup(name))
        return nullptr;
    KControlGroup& group = Groups.emplace_back();
    group.name = name;
    group.rebindable = rebindable;
    group.engineFrame = engineFrame;
    return &group;
}

KControl* KControlMgr::AddControl(KNameId groupName, KNameId name)
{
    KControlGroup* group = FindGroup(groupName);
    if (!group || FindControl(groupName, name))
        return nullptr;
    KControl& control = group->controls.emplace_back();
    control.name = name;
    return &control;
}

// Only the group is checked; the four control names are stored as given.
KControlStick* KControlMgr::AddStick(KNameId group, KNameId up, KNameId down, KNameId right, KNameId left)
{
    if (!FindGroup(group))
        return nullptr;
    KControlStick& stick = Sticks.emplace_back();
    stick.group = group;
    stick.up = up;
    stick.down = down;
    stick.right = right;
    stick.left = left;
    return &stick;
}

KControlGroup* KControlMgr::FindGroup(KNameId name)
{
    for (KControlGroup& group : Groups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

KControl* KControlMgr::FindControl(KNameId groupName, KNameId name)
{
    KControlGroup* group = FindGroup(groupName);
    if (!group)
        return nullptr;
    for (KControl& control : group->controls) {
        if (control.name == name)
            return &control;
    }
    return nullptr;
}

int KControlMgr::GetControlCount(KNameId group)
{
    KControlGroup* found = FindGroup(group);
    return found ? int(found->controls.size()) : 0;
}

KNameId KControlMgr::GetControlName(KNameId group, int index)
{
    KControlGroup* found = FindGroup(group);
    if (!found || index < 0 || size_t(index) >= found->controls.size())
        return KEmptyName();
    return found->controls[size_t(index)].name;
}

void KControlMgr::AddBinding(KNameId groupName, KNameId name, const KBinding& binding)
{
    KControlGroup* group = FindGroup(groupName);
    KControl* target = FindControl(groupName, name);
    // Leaves before anything is erased, so a wrong name does not unbind the input elsewhere.
    if (!group || !target)
        return;
    // The target is searched too, so binding an input again moves it to the end and takes the new
    // scale: 0.5 on an axis gives way to 1.0, while -1.0 stays.
    for (KControl& control : group->controls) {
        std::erase_if(control.bindings, [&](const KBinding& existing) { return KSameInput(existing, binding); });
    }
    target->bindings.push_back(binding);
}

void KControlMgr::ClearBindings(KNameId group, KNameId name)
{
    if (KControl* control = FindControl(group, name))
        control->bindings.clear();
}

// Groups, controls and the foreign records carried from the bindings file stay; only the known
// controls' bindings go.
void KControlMgr::ClearAllBindings()
{
    for (KControlGroup& group : Groups) {
        for (KControl& control : group.controls)
            control.bindings.clear();
    }
}

void KControlMgr::ResetToDefaults(const std::function<void()>& setDefaults)
{
    ClearAllBindings();
    if (setDefaults)
        setDefaults();
}

float KControlMgr::GetValue(KNameId group, KNameId name)
{
    KControl* control = FindControl(group, name);
    return control ? control->value : 0.0f;
}

bool KControlMgr::IsPressed(KNameId group, KNameId name, float t)
{
    KControl* c = FindControl(group, name);
    // Reaching the threshold counts: with t 0.5, 0.25 to 0.5 is a press, and 0.5 to 0.75 is not.
    return c && c->previousValue < t && t <= c->value;
}

bool KControlMgr::IsReleased(KNameId group, KNameId name, float t)
{
    KControl* c = FindControl(group, name);
    return c && c->value < t && t <= c->previousValue;
}

bool KControlMgr::IsDown(KNameId group, KNameId name, float t)
{
    KControl* c = FindControl(group, name);
    return c && t <= c->value;
}

bool KControlMgr::WasUp(KNameId group, KNameId name, float t)
{
    KControl* c = FindControl(group, name);
    return c && c->previousValue < t;
}

bool KControlMgr::IsPressedRepeat(KNameId group, KNameId name)
{
    // Menu navigation: the first repeat after 0.35 s, then one every 0.075 s.
    KControl* c = FindControl(group, name);
    if (!c)
        return false;
    // On the frame of the press every call returns true and restarts the delay.
    if (IsPressed(group, name, DefaultThreshold)) {
        c->repeatTimer = 0.35f;
        return true;
    }
    // A repeat goes to the first caller only, because it sets the timer above zero again. The
    // timer is not counted down here.
    if (IsDown(group, name, DefaultThreshold) && c->repeatTimer <= 0.0f) {
        c->repeatTimer = 0.075f;
        return true;
    }
    return false;
}
