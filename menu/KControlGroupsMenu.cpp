/*
 * Builds a two-column list from the control manager's groups and never edits bindings in place:
 * each change leads to Rebuild, which deletes and recreates every item. The row scale is fitted
 * first, then groups and controls are added at that scale, and finally the items are linked for
 * navigation. CurrentGroup decides what the right column holds; Activate and FollowSelection
 * change it from the selected index. Rebuild leaves Selected alone, so the code leans on the
 * groups having the same indices in every build.
 */
#include "menu/KControlGroupsMenu.h"

#include "content/KStrings.h"
#include "core/KApplication.h"
#include "input/KControlMgr.h"
#include "input/KInputNames.h"
#include "menu/KBindingsMenu.h"
#include "menu/KConfirmationMenu.h"
#include "menu/KMenuMgr.h"
#include "render/text/KFont.h"

namespace {

const char* const kSection = "ControlGroupsMenu";
// The column positions leave 272 - 64 - 8 = 200 units for a group's name and 1008 - 272 = 736 for
// a control's row.
constexpr float kGroupX = 64.0f, kControlX = 272.0f, kFirstRow = 144.0f;
// A group's name stops short of the controls' column.
constexpr float kGroupsWidth = kControlX - kGroupX - 8.0f;
// The rows keep clear of the menu space's right edge by the margin every item keeps.
constexpr float kRightEdge = 1008.0f;
// Back and Reset stand on y 720; the list ends a quarter line above them.
constexpr float kButtonsBottom = 720.0f;
constexpr float kScaleStep = 0.05f;
// Between two rows, a fifth of a row's line height.
constexpr float kRowGap = 0.2f;
// Continuation lines of a long row are indented, so each row's name stands out.
const char* const kIndent = "    ";
constexpr uint32_t kRowColor = 0xFFB0B0B0;
// Marks the group whose controls are listed, pointing at them.
const char* const kCurrentMark = " >";

float RowLineHeight(float scale) { return KMenu::LineHeight() * scale; }

std::string GroupName(const KControlGroup& group)
{
    const char* table = group.engineFrame ? "EngineControls" : "Controls";
    return KStrings::Instance().Lookup(KName(table), KEmptyName(), group.name);
}

float TextHeight(const std::string& text, float scale)
{
    KFont* font = KMenu::MenuFont();
    // Without a font the fallback is 0 as well, since LineHeight is then 0, and every scale passes
    // as far as height goes.
    return font ? font->MeasureText(KMenuElement::ExpandMarkup(text), scale, scale).Height : RowLineHeight(scale);
}

} // namespace

std::vector<std::string> KBoundInputNameList(KNameId group, KNameId control)
{
    std::vector<std::string> names;
    const KControl* found = KControlMgr::Instance().FindControl(group, control);
    // An unknown control gives the same empty list as a control with nothing bound.
    if (!found)
        return names;
    static const KFixedName input("Input");
    for (const KBinding& binding : found->bindings) {
        const KInputName name = GetInputName(binding);
        names.push_back(KStrings::Instance().Lookup(input, name.section, name.key));
    }
    return names;
}

std::string KBoundInputNames(KNameId group, KNameId control)
{
    std::string names;
    for (const std::string& name : KBoundInputNameList(group, control))
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// Text collects the whole row, while line holds just the line being filled, because that is the
// width to measure. If "Fire: A, B" fits but "Fire: A, B, C" does not, the result is "Fire: A, B,"
// and, on a second line, the indent followed by "C".
std::string KWrapControlRow(const KFont& font, const std::string& name, const std::vector<std::string>& inputs,
                            float scale, float width)
{
    auto widthOf = [&](const std::string& line) {
        return font.MeasureText(KMenuElement::ExpandMarkup(line), scale, scale).Width;
    };
    std::string text = name + ": ", line = text;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string joined = line + (i ? ", " : "") + inputs[i];
        // The first input stays beside the name even if it is too wide; breaking there would leave
        // the name alone on its line.
        if (i == 0 || widthOf(joined) <= width) {
            text += (i ? ", " : "") + inputs[i];
            line = joined;
            continue;
        }
        // The new line starts with the indent, so the indent counts towards the width when the
        // next input is tried.
        line = kIndent + inputs[i];
        text += ",\n" + line;
    }
    return text;
}

KControlGroupsMenu* KControlGroupsMenu::Create()
{
    RefreshInput();
    auto* menu = new KControlGroupsMenu();
    menu->Callback = OnEvent;
    // Rows of small text in the menu font's gold read dim in the usual grey
    // of items not selected; the selected one stays white above them.
    menu->NormalColor = kRowColor;
    const std::vector<KControlGroup>& groups = KControlMgr::Instance().GetGroups();
    // The first group is current from the start, before any selection event has come in; with no
    // groups the name stays empty.
    menu->CurrentGroup = groups.empty() ? KEmptyName() : groups.front().name;
    menu->Rebuild();
    return menu;
}

// The order of these calls fixes the indices the header names: two labels, Back at 2, Reset at 3,
// groups from 4, controls after them. An item added earlier would shift them all. RowScale has to
// be known before the columns are added, and linking comes last because it indexes items of both.
// Pointers to items taken before this call are invalid after it.
void KControlGroupsMenu::Rebuild()
{
    DeleteItems();
    AddLabel(kSection, "Groups", 48.0f, 48.0f)->SetAlignment(1);
    AddLabel(kSection, "Controls", 256.0f, 48.0f)->SetAlignment(1);
    AddButton(kSection, "Back", 48.0f, 720.0f)->SetAlignment(6);
    AddButton(kSection, "Reset", 256.0f, 720.0f)->SetAlignment(6);
    RowScale = FitRowScale();
    AddGroups();
    AddControls();
    LinkNeighbours();
}

// One text per control of the current group, wrapped for the scale.
std::vector<std::string> KControlGroupsMenu::ControlRows(float scale) const
{
    std::vector<std::string> rows;
    const KControlGroup* group = KControlMgr::Instance().FindGroup(CurrentGroup);
    if (!group)
        return rows;
    KFont* font = MenuFont();
    for (const KControl& control : group->controls) {
        const std::string name = KControlDisplayName(CurrentGroup, control.name);
        const std::vector<std::string> inputs = KBoundInputNameList(CurrentGroup, control.name);
        // Wrapping depends on the scale: smaller text puts more inputs on a line, so the rows must
        // be made anew for every scale tried. With no font nothing can be measured and the row
        // stays on one line.
        rows.push_back(font ? KWrapControlRow(*font, name, inputs, scale, kRightEdge - kControlX)
                            : name + ": " + KBoundInputNames(CurrentGroup, control.name));
    }
    return rows;
}

// Both columns fit: the groups' names short of the controls' column, and the
// rows of both above Back and Reset.
bool KControlGroupsMenu::RowsFit(float scale) const
{
    // With a line height of 40 the limit is 720 - 50 = 670. At scale 0.5 the pitch is 1.2 * 20 =
    // 24, so 21 groups end at 144 + 504 = 648 and fit, while 22 reach 672 and do not.
    const float bottom = kButtonsBottom - 1.25f * RowLineHeight(1.0f);
    const std::vector<KControlGroup>& groups = KControlMgr::Instance().GetGroups();
    const float pitch = (1.0f + kRowGap) * RowLineHeight(scale);
    if (kFirstRow + float(groups.size()) * pitch > bottom)
        return false;
    KFont* font = MenuFont();
    for (const KControlGroup& group : groups) {
        // Each name is measured with the mark, not just the current one, since moving onto a group
        // gives it the mark.
        const std::string name = KMenuElement::ExpandMarkup(GroupName(group) + kCurrentMark);
        if (font && font->MeasureText(name, scale, scale).Width > kGroupsWidth)
            return false;
    }
    const KControlGroup* current = KControlMgr::Instance().FindGroup(CurrentGroup);
    // Two pitches are set aside for the note that AddControls puts above a group that cannot be
    // rebound. This sum and the one there must stay alike, or the fitted scale no longer matches
    // what is drawn.
    float y = kFirstRow + (current && !current->rebindable ? 2.0f * pitch : 0.0f);
    for (const std::string& row : ControlRows(scale))
        y += TextHeight(row, scale) + kRowGap * RowLineHeight(scale);
    return y <= bottom;
}

float KControlGroupsMenu::FitRowScale() const
{
    // Tries 1.0, 0.95 and so on down to 0.55. The added 0.001 absorbs the rounding of repeated
    // subtraction, which could otherwise let the smallest scale be tested as well; that one is
    // returned untested, so a very long list can still run past the limit.
    for (float scale = LargestRowScale; scale > SmallestRowScale + 0.001f; scale -= kScaleStep)
        if (RowsFit(scale))
            return scale;
    return SmallestRowScale;
}

void KControlGroupsMenu::AddGroups()
{
    const std::vector<KControlGroup>& groups = KControlMgr::Instance().GetGroups();
    GroupCount = int(groups.size());
    for (int k = 0; k < GroupCount; ++k) {
        const KControlGroup& group = groups[size_t(k)];
        std::string text = GroupName(group);
        if (group.name == CurrentGroup)
            text += kCurrentMark;
        const float y = kFirstRow + float(k) * (1.0f + kRowGap) * RowLineHeight(RowScale);
        KMenuElement* item = AddButtonText(text, kGroupX, y);
        item->SetAlignment(1);
        item->SetScale(RowScale);
    }
}

void KControlGroupsMenu::AddControls()
{
    const KControlGroup* group = KControlMgr::Instance().FindGroup(CurrentGroup);
    // Controls of a group that is not rebindable become labels, and both LinkNeighbours and
    // Activate rely on this flag to leave them out.
    ControlsSelectable = group && group->rebindable;
    const float pitch = (1.0f + kRowGap) * RowLineHeight(RowScale);
    float y = kFirstRow;
    if (group && !ControlsSelectable) {
        KMenuElement* note = AddLabel(kSection, "CannotBind", kControlX, y);
        note->SetAlignment(1);
        note->SetScale(RowScale);
        y += 2.0f * pitch;
    }
    // Taken after the note, which uses up an index of its own: with 3 groups the controls start at
    // 7, or at 8 below the note.
    FirstControlItem = Items.Count();
    const std::vector<std::string> rows = ControlRows(RowScale);
    ControlCount = int(rows.size());
    for (const std::string& row : rows) {
        KMenuElement* item = ControlsSelectable ? AddButtonText(row, kControlX, y) : AddLabelText(row, kControlX, y);
        item->SetAlignment(1);
        item->SetScale(RowScale);
        // A wrapped row is taller than one pitch, so y advances by the height of the row just
        // added and cannot be worked out from its index as in AddGroups.
        y += item->Height + kRowGap * RowLineHeight(RowScale);
    }
}

void KControlGroupsMenu::LinkNeighbours()
{
    // Up and Down run in a ring through Back and the groups: with 3 groups, Down from Back goes to
    // 4 and Up to 6. The controls end at Back in both directions, but are entered sideways from a
    // group.
    const int firstGroup = FirstGroupItem, lastGroup = FirstGroupItem + GroupCount - 1;
    KMenuElement& back = *Items[BackItem];
    KMenuElement& reset = *Items[ResetItem];
    back.LeftIndex = back.RightIndex = ResetItem;
    reset.LeftIndex = reset.RightIndex = BackItem;
    if (GroupCount > 0) {
        back.UpIndex = reset.UpIndex = lastGroup;
        back.DownIndex = reset.DownIndex = firstGroup;
    }
    int currentGroup = firstGroup;
    for (int i = firstGroup; i <= lastGroup; ++i) {
        Items[i]->UpIndex = i == firstGroup ? BackItem : i - 1;
        Items[i]->DownIndex = i == lastGroup ? BackItem : i + 1;
        if (ControlsSelectable && ControlCount > 0)
            Items[i]->LeftIndex = Items[i]->RightIndex = FirstControlItem;
        // Items and groups share one order, so item i belongs to group i - 4. The match is
        // remembered for the sideways links of the controls below.
        if (KControlMgr::Instance().GetGroups()[size_t(i - firstGroup)].name == CurrentGroup)
            currentGroup = i;
    }
    if (!ControlsSelectable)
        return;
    // Sideways from a control leads back to the group it belongs to: the
    // first group would change the list under the player's eyes.
    const int lastControl = FirstControlItem + ControlCount - 1;
    for (int i = FirstControlItem; i <= lastControl; ++i) {
        Items[i]->UpIndex = i == FirstControlItem ? BackItem : i - 1;
        Items[i]->DownIndex = i == lastControl ? BackItem : i + 1;
        if (GroupCount > 0)
            Items[i]->LeftIndex = Items[i]->RightIndex = currentGroup;
    }
}

void KControlGroupsMenu::OnResetConfirmed(KMenu* owner)
{
    // Clearing has to come before the defaults are set; the other way round it would wipe them
    // too.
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
            // No action for No: declining closes the prompt and leaves the bindings alone. The
            // menu passes itself as owner, which is what makes the cast in OnResetConfirmed valid.
            confirm->SetActions(OnResetConfirmed, nullptr, this);
            manager.Push(confirm);
        }
    } else if (item >= FirstGroupItem && item < FirstGroupItem + GroupCount) {
        // Accepting a group lists its controls even if no movement event has made it current yet.
        CurrentGroup = KControlMgr::Instance().GetGroups()[size_t(item - FirstGroupItem)].name;
        Rebuild();
    } else if (ControlsSelectable && item >= FirstControlItem && item < FirstControlItem + ControlCount) {
        const KControlGroup* group = KControlMgr::Instance().FindGroup(CurrentGroup);
        if (group)
            manager.Push(app.CreateBindingsMenu(CurrentGroup, group->controls[size_t(item - FirstControlItem)].name));
    }
}

// The list always shows the group the selection is on: a highlighted group
// beside another group's controls reads as a wrong list.
void KControlGroupsMenu::FollowSelection()
{
    // On Back, Reset or a control the list stays as it is, so stepping sideways into the controls
    // keeps their group.
    if (Selected < FirstGroupItem || Selected >= FirstGroupItem + GroupCount)
        return;
    const KNameId group = KControlMgr::Instance().GetGroups()[size_t(Selected - FirstGroupItem)].name;
    if (group == CurrentGroup)
        return;
    // The number of controls may differ after this, but the groups come before them, so Selected
    // still points at the same group.
    CurrentGroup = group;
    Rebuild();
}

int KControlGroupsMenu::OnEvent(KMenu* menu, int32_t code, void*)
{
    auto& self = *static_cast<KControlGroupsMenu*>(menu);
    switch (code) {
    case KMenuEventShown: self.Selected = BackItem; break;
    // The bindings prompt or the reset may have changed inputs while this menu was covered, and
    // the rows hold copies of their names.
    case KMenuEventUncovered: self.Rebuild(); break;
    case KMenuEventAccept: self.Activate(self.Selected); break;
    // FollowSelection reads Selected, so it counts on the move having been made before the event
    // arrives.
    case KMenuEventUp:
    case KMenuEventDown:
    case KMenuEventLeft:
    case KMenuEventRight:
    case KMenuEventPointer: self.FollowSelection(); break;
    default: break;
    }
    return 0;
}
