#include "menu/KControlGroupsMenu.h"

#include "content/KStrings.h"
#include "core/KApplication.h"
#include "input/KControlMgr.h"
#include "input/KInputNames.h"
#include "menu/KBindingsMenu.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KMenuMgr.h"

namespace {

const char* const kSection = "ControlGroupsMenu";
constexpr float kGroupX = 64.0f, kControlX = 272.0f, kFirstRow = 144.0f;

float RowY(int row) { return kFirstRow + 0.6f * float(row) * KMenu::LineHeight(); }

} // namespace

std::string KBoundInputNames(KNameId group, KNameId control)
{
    std::string names;
    const KControl* found = KControlMgr::Instance().FindControl(group, control);
    if (!found)
        return names;
    static const KFixedName input("Input");
    for (const KBinding& binding : found->bindings) {
        const KInputName name = GetInputName(binding);
        if (!names.empty())
            names += ", ";
        names += KStrings::Instance().Lookup(input, name.section, name.key);
    }
    return names;
}

KControlGroupsMenu* KControlGroupsMenu::Create()
{
    RefreshInput();
    auto* menu = new KControlGroupsMenu();
    menu->Callback = OnEvent;
    const std::vector<KControlGroup>& groups = KControlMgr::Instance().GetGroups();
    menu->CurrentGroup = groups.empty() ? KEmptyName() : groups.front().name;
    menu->Rebuild();
    return menu;
}

void KControlGroupsMenu::Rebuild()
{
    DeleteItems();
    AddLabel(kSection, "Groups", 48.0f, 48.0f)->SetAlignment(1);
    AddLabel(kSection, "Controls", 256.0f, 48.0f)->SetAlignment(1);
    AddButton(kSection, "Back", 48.0f, 720.0f)->SetAlignment(6);
    AddButton(kSection, "Reset", 256.0f, 720.0f)->SetAlignment(6);
    AddGroups();
    AddControls();
    LinkNeighbours();
}

void KControlGroupsMenu::AddGroups()
{
    const std::vector<KControlGroup>& groups = KControlMgr::Instance().GetGroups();
    GroupCount = int(groups.size());
    for (int k = 0; k < GroupCount; ++k) {
        const KControlGroup& group = groups[size_t(k)];
        const char* table = group.engineFrame ? "EngineControls" : "Controls";
        KMenuElement* item =
            AddButtonText(KStrings::Instance().Lookup(KName(table), KEmptyName(), group.name), kGroupX, RowY(k));
        item->SetAlignment(1);
        item->SetScale(0.5f);
    }
}

void KControlGroupsMenu::AddControls()
{
    KControlMgr& controls = KControlMgr::Instance();
    const KControlGroup* group = controls.FindGroup(CurrentGroup);
    ControlsSelectable = group && group->rebindable;
    int row = 0;
    if (group && !ControlsSelectable) {
        KMenuElement* note = AddLabel(kSection, "CannotBind", kControlX, RowY(0));
        note->SetAlignment(1);
        note->SetScale(0.5f);
        row = 2;
    }
    FirstControlItem = Items.Count();
    ControlCount = group ? int(group->controls.size()) : 0;
    for (int k = 0; k < ControlCount; ++k) {
        const KNameId control = group->controls[size_t(k)].name;
        const std::string text =
            KControlDisplayName(CurrentGroup, control) + ": " + KBoundInputNames(CurrentGroup, control);
        KMenuElement* item = ControlsSelectable ? AddButtonText(text, kControlX, RowY(row + k))
                                                : AddLabelText(text, kControlX, RowY(row + k));
        item->SetAlignment(1);
        item->SetScale(0.5f);
    }
}

void KControlGroupsMenu::LinkNeighbours()
{
    const int firstGroup = FirstGroupItem, lastGroup = FirstGroupItem + GroupCount - 1;
    KMenuElement& back = *Items[BackItem];
    KMenuElement& reset = *Items[ResetItem];
    back.LeftIndex = back.RightIndex = ResetItem;
    reset.LeftIndex = reset.RightIndex = BackItem;
    if (GroupCount > 0) {
        back.UpIndex = reset.UpIndex = lastGroup;
        back.DownIndex = reset.DownIndex = firstGroup;
    }
    for (int i = firstGroup; i <= lastGroup; ++i) {
        Items[i]->UpIndex = i == firstGroup ? BackItem : i - 1;
        Items[i]->DownIndex = i == lastGroup ? BackItem : i + 1;
        if (ControlsSelectable && ControlCount > 0)
            Items[i]->LeftIndex = Items[i]->RightIndex = FirstControlItem;
    }
    if (!ControlsSelectable)
        return;
    const int lastControl = FirstControlItem + ControlCount - 1;
    for (int i = FirstControlItem; i <= lastControl; ++i) {
        Items[i]->UpIndex = i == FirstControlItem ? BackItem : i - 1;
        Items[i]->DownIndex = i == lastControl ? BackItem : i + 1;
        if (GroupCount > 0)
            Items[i]->LeftIndex = Items[i]->RightIndex = firstGroup;
    }
}

void KControlGroupsMenu::OnResetConfirmed(KMenu* owner)
{
    KControlMgr::Instance().ClearAllBindings();
    KApplication::Get()->SetDefaultEngineBindings();
    static_cast<KControlGroupsMenu*>(owner)->Rebuild();
}

void KControlGroupsMenu::Activate(int item)
{
    KApplication& app = *KApplication::Get();
    KMenuMgr& manager = KMenuMgr::Instance();
    if (item == BackItem) {
        manager.Pop();
    } else if (item == ResetItem) {
        if (KConfirmationMenu* confirm = app.CreateConfirmationMenu(false)) {
            confirm->SetPrompt(Text(kSection, "ConfirmResetControls"));
            confirm->SetActions(OnResetConfirmed, nullptr, this);
            manager.Push(confirm);
        }
    } else if (item >= FirstGroupItem && item < FirstGroupItem + GroupCount) {
        CurrentGroup = KControlMgr::Instance().GetGroups()[size_t(item - FirstGroupItem)].name;
        Rebuild();
    } else if (ControlsSelectable && item >= FirstControlItem && item < FirstControlItem + ControlCount) {
        const KControlGroup* group = KControlMgr::Instance().FindGroup(CurrentGroup);
        if (group)
            manager.Push(app.CreateBindingsMenu(CurrentGroup, group->controls[size_t(item - FirstControlItem)].name));
    }
}

int KControlGroupsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KControlGroupsMenu*>(menu);
    switch (code) {
    case KMenuEventShown: self.Selected = BackItem; break;
    case KMenuEventUncovered: self.Rebuild(); break;
    case KMenuEventAccept: self.Activate(self.Selected); break;
    default: break;
    }
    return 0;
}
